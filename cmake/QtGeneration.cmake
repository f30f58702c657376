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
