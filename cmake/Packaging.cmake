# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package vandor-viewers: `cpack -G DEB` in the build folder (scripts/package.sh) packs
# what `cmake --install` installs, under /usr. Its dependencies come from dpkg-shlibdeps.

set(VIEWERS_PACKAGE_MAINTAINER "Vandor viewers developers <viewers@vandor.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(viewers_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/vandor-viewers)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${viewers_doc_dir})
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME vandor-viewers)
find_program(VIEWERS_GZIP gzip)
if(VIEWERS_GZIP)
    # Version numbers without a Debian revision make a native package, whose changelog is
    # changelog.gz.
    set(viewers_changelog ${CMAKE_BINARY_DIR}/changelog.gz)
    add_custom_command(OUTPUT ${viewers_changelog}
        COMMAND ${VIEWERS_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/cmake/debian/changelog > ${viewers_changelog}
        DEPENDS ${CMAKE_SOURCE_DIR}/cmake/debian/changelog
        VERBATIM)
    add_custom_target(debian_changelog ALL DEPENDS ${viewers_changelog})
    install(FILES ${viewers_changelog} DESTINATION ${viewers_doc_dir})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vandor-viewers)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Vandor)
set(CPACK_PACKAGE_CONTACT ${VIEWERS_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped as Debian strips, by a script of our own (CPack's stripping leaves .comment in).
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debian/strip.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The manual pages' examples make a line with socat; the programs also read a port that a serial
# server such as ser2net shares over the network.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "socat, ser2net")
# Qt's own texts (file dialogs, --help) in Russian; the programs run without them.
if(VIEWERS_QT EQUAL 6)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
else()
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qttranslations5-l10n)
endif()
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "viewers for the Vandor tracker and height devices
Two desktop programs that watch a measuring device on a serial port:
viewer_ext decodes the tracker's frames and shows the tracked objects in a
table, the selected result and the distances over time in a plot; viewer
decodes height records and shows the height in a label and a sweep plot.
Both can record the received bytes and replay them, and export CSV.
.
The package also holds vandor-sim, which plays either device on a serial
line or standard output for trying the programs without the device.")
if(TARGET vandor-decode)
    string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "
vandor-decode writes the frames or records of a recording, a byte file or a
serial port as CSV, without a window.")
endif()
include(CPack)
