# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack before it packs (CPACK_PRE_BUILD_SCRIPTS): strips the programs as Debian's dh_strip
# does, the .comment and .note sections included, which CPack's own stripping leaves in.
find_program(strip NAMES strip REQUIRED)
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*" "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*")
list(REMOVE_DUPLICATES programs)
if(NOT programs)
    message(FATAL_ERROR "strip.cmake: no programs under ${CPACK_TEMPORARY_DIRECTORY}/usr/bin")
endif()
foreach(program IN LISTS programs)
    execute_process(COMMAND ${strip} --remove-section=.comment --remove-section=.note ${program}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "strip.cmake: strip failed on ${program}")
    endif()
endforeach()
