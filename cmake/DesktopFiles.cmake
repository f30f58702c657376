# SPDX-License-Identifier: GPL-3.0-or-later
# What a desktop needs to list a program: its desktop entry, its AppStream metainfo and its menu
# icon in the hicolor theme, at the sizes tools/icongen paints and as SVG.
set(VIEWERS_ICON_SIZES 16 22 24 32 48 64 128 256)

# viewers_install_desktop_files(<entry.desktop> <id.metainfo.xml> ICON <name> FOLDER <icon folder>)
# The icon folder holds <name>-<size>.png for each of VIEWERS_ICON_SIZES and <name>.svg.
function(viewers_install_desktop_files desktop metainfo)
    cmake_parse_arguments(arg "" "ICON;FOLDER" "" ${ARGN})
    if(NOT arg_ICON OR NOT arg_FOLDER)
        message(FATAL_ERROR "viewers_install_desktop_files needs ICON and FOLDER")
    endif()
    install(FILES ${desktop} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
    foreach(size IN LISTS VIEWERS_ICON_SIZES)
        install(FILES ${arg_FOLDER}/${arg_ICON}-${size}.png DESTINATION ${icons}/${size}x${size}/apps
                RENAME ${arg_ICON}.png)
    endforeach()
    install(FILES ${arg_FOLDER}/${arg_ICON}.svg DESTINATION ${icons}/scalable/apps)
endfunction()
