# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Runs DOXYGEN with the configuration DOXYFILE on a copy of HEADER that has
# one undocumented public member more, and fails unless Doxygen fails and
# names that member. Without it, a configuration that stopped checking would
# pass unnoticed.
#   -DDOXYGEN=<doxygen> -DDOXYFILE=<Doxyfile> -DHEADER=<header> -DWORK_DIR=<scratch>
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(READ "${HEADER}" header)
string(FIND "${header}" "public:\n" at)
if(at LESS 0)
    message(FATAL_ERROR "no public section in ${HEADER}")
endif()
math(EXPR at "${at} + 8")
string(SUBSTRING "${header}" 0 ${at} before)
string(SUBSTRING "${header}" ${at} -1 after)
get_filename_component(name "${HEADER}" NAME)
file(WRITE "${WORK_DIR}/${name}" "${before}    void UndocumentedMember();\n${after}")
file(WRITE "${WORK_DIR}/Doxyfile" "@INCLUDE = ${DOXYFILE}
INPUT = ${WORK_DIR}/${name}
OUTPUT_DIRECTORY = ${WORK_DIR}
GENERATE_QHP = NO
")
execute_process(COMMAND "${DOXYGEN}" "${WORK_DIR}/Doxyfile"
                WORKING_DIRECTORY "${WORK_DIR}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "Doxygen accepted an undocumented public member:\n${output}")
endif()
if(NOT output MATCHES "UndocumentedMember")
    message(FATAL_ERROR "Doxygen failed, but not for the undocumented member:\n${output}")
endif()
message(STATUS "an undocumented public member fails the reference, as it should")
