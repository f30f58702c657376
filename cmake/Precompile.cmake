# SPDX-License-Identifier: GPL-3.0-or-later
# Precompiled headers: Qt's and QCustomPlot's headers are most of what each source file costs to
# compile, so the ones most sources include are compiled once.
#
# viewers_precompile(<target> [CORE] [EXTRA <header>...] [REUSE_FROM <other>])
#   CORE        QtCore's headers only, for targets that do not link the widgets or QCustomPlot;
#               otherwise also the widgets' and QCustomPlot's (the target must link Qt::Widgets and
#               Viewers::QCustomPlot)
#   EXTRA       more headers, e.g. <QtTest> for the tests
#   REUSE_FROM  take <other>'s compiled headers instead of compiling them again. GCC takes them only
#               when both targets are compiled alike: the same kind (library or program: -fPIC or
#               -fPIE) and the same macros defined, so the same Qt modules linked (each adds its
#               QT_<MODULE>_LIB); otherwise it warns (-Winvalid-pch) and parses the headers as text.
#               A definition of our own counts too: `shell` defines VIEWERS_VERSION, so the programs'
#               libraries cannot take its headers.
# -DVIEWERS_PRECOMPILE=OFF turns it off, so that a source missing an include of its own shows.
option(VIEWERS_PRECOMPILE "Precompile the Qt and QCustomPlot headers" ON)

set(VIEWERS_PCH_CORE
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QList>
    <QObject> <QPointer> <QString> <QStringList> <QTimer> <QVector> <QtGlobal>
    <algorithm> <cmath> <functional> <memory> <vector>)
set(VIEWERS_PCH_WIDGETS
    <qcustomplot.h> <QAction> <QApplication> <QColor> <QComboBox> <QLabel> <QMainWindow> <QMenu>
    <QPainter> <QTextEdit>)

function(viewers_precompile target)
    if(NOT VIEWERS_PRECOMPILE)
        return()
    endif()
    cmake_parse_arguments(arg "CORE" "REUSE_FROM" "EXTRA" ${ARGN})
    if(arg_REUSE_FROM)
        target_precompile_headers(${target} REUSE_FROM ${arg_REUSE_FROM})
        return()
    endif()
    set(headers ${VIEWERS_PCH_CORE})
    if(NOT arg_CORE)
        list(APPEND headers ${VIEWERS_PCH_WIDGETS})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers} ${arg_EXTRA})
endfunction()
