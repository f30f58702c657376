# Sourced by the other scripts. VIEWERS_QT picks the Qt generation: 5 (the default) builds into
# build/, 6 into build-qt6/, so both builds can stand side by side.
VIEWERS_QT=${VIEWERS_QT:-5}
case "$VIEWERS_QT" in
    5) build_dir=build ;;
    6) build_dir=build-qt6 ;;
    *) echo "VIEWERS_QT must be 5 or 6, not '$VIEWERS_QT'" >&2; exit 2 ;;
esac
export VIEWERS_QT
