# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Fails unless the dynamic symbol table of LIBRARY (read with NM) holds the
# Qt plugin entry points and nothing of the library's internal classes: the
# Designer plugin class and the progress delegate stay private.
execute_process(COMMAND "${NM}" -D --defined-only -C "${LIBRARY}"
                OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
foreach(entry qt_plugin_instance qt_plugin_query_metadata)
    if(NOT symbols MATCHES "[ \n]T ${entry}(_v2)?\n")
        message(FATAL_ERROR "${entry} is not exported:\n${symbols}")
    endif()
endforeach()
string(REGEX MATCHALL "[^\n]*MyQDownloadTable(Plugin|Delegate)[^\n]*" internal "${symbols}")
if(internal)
    string(REPLACE ";" "\n" internal "${internal}")
    message(FATAL_ERROR "internal classes are exported:\n${internal}")
endif()
message(STATUS "exports of ${LIBRARY} are as intended")
