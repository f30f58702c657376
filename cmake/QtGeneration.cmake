# SPDX-License-Identifier: GPL-3.0-or-later
# Picks the Qt generation (VIEWERS_QT=5 or 6) and gives every target the same names for it:
# Qt::<Component> for Qt's libraries and Viewers::QCustomPlot for the plot library built for it.

set(VIEWERS_QT 5 CACHE STRING "Qt generation to build against (5 or 6)")
set_property(CACHE VIEWERS_QT PROPERTY STRINGS 5 6)
if(NOT VIEWERS_QT MATCHES "^[56]$")
    message(FATAL_ERROR "VIEWERS_QT must be 5 or 6, not '${VIEWERS_QT}'")
endif()

# Finds the given Qt components of the chosen generation and makes sure Qt::<Component> exists
# (Qt 5 before 5.15 has only the Qt5:: names).
macro(viewers_find_qt)
    if(VIEWERS_QT EQUAL 6)
        find_package(Qt6 6.2 REQUIRED COMPONENTS ${ARGN})
    else()
        find_package(Qt5 5.12 REQUIRED COMPONENTS ${ARGN})
        foreach(_viewers_component ${ARGN})
            if(NOT TARGET Qt::${_viewers_component})
                add_library(Qt::${_viewers_component} INTERFACE IMPORTED)
                set_target_properties(Qt::${_viewers_component} PROPERTIES
                    INTERFACE_LINK_LIBRARIES Qt5::${_viewers_component})
            endif()
        endforeach()
    endif()
endmacro()

# QCustomPlot's targets link PrintSupport, so it must be known first.
viewers_find_qt(Core Gui Widgets SerialPort PrintSupport)

if(VIEWERS_QT EQUAL 6)
    find_package(QCustomPlotQt6 REQUIRED)
    set(_viewers_qcp QCustomPlotQt6::QCustomPlotQt6)
else()
    find_package(QCustomPlot REQUIRED)
    set(_viewers_qcp QCustomPlot::QCustomPlot)
endif()
if(NOT TARGET Viewers::QCustomPlot)
    add_library(Viewers::QCustomPlot INTERFACE IMPORTED)
    set_target_properties(Viewers::QCustomPlot PROPERTIES INTERFACE_LINK_LIBRARIES ${_viewers_qcp})
endif()

# Compiles Qt Linguist files (ARGN) to .qm with the chosen generation's lrelease and embeds them in
# <target> under ":/i18n/"; the code registers them with Q_INIT_RESOURCE(<resource>) before loading.
function(viewers_add_translations target resource)
    if(VIEWERS_QT EQUAL 6)
        find_package(Qt6 REQUIRED COMPONENTS LinguistTools)
        qt6_add_translation(qm_files ${ARGN})
        set(rcc Qt6::rcc)
    else()
        find_package(Qt5LinguistTools 5.12 REQUIRED)
        qt5_add_translation(qm_files ${ARGN})
        set(rcc Qt5::rcc)
    endif()
    set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${resource}.qrc)
    set(content "<RCC>\n  <qresource prefix=\"/i18n\">\n")
    foreach(qm IN LISTS qm_files)
        get_filename_component(name ${qm} NAME)
        string(APPEND content "    <file>${name}</file>\n")
    endforeach()
    string(APPEND content "  </qresource>\n</RCC>\n")
    file(WRITE ${qrc} "${content}")
    # rcc is run here rather than by AUTORCC, so it waits for the .qm files it packs.
    set(cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_${resource}.cpp)
    add_custom_command(OUTPUT ${cpp}
        COMMAND ${rcc} --name ${resource} --output ${cpp} ${qrc}
        DEPENDS ${qrc} ${qm_files}
        VERBATIM)
    set_source_files_properties(${cpp} PROPERTIES SKIP_AUTOGEN ON GENERATED ON)
    target_sources(${target} PRIVATE ${cpp})
endfunction()
