# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# The Windows form of check_exports.cmake: reads the export table of the DLL
# LIBRARY with OBJDUMP (-p) and its full symbol table with NM, and fails
# unless
#  - the Qt plugin entry points are exported under their plain C names, as
#    QPluginLoader's GetProcAddress asks for them (no leading underscore, no
#    @<bytes> of stdcall);
#  - every symbol of the MyQDownloadTable class that the DLL defines (member
#    functions, meta-object, vtable, type information) is exported, so the
#    whole class is usable from an application, and its type information
#    reached from it;
#  - nothing of the Designer plugin class or the progress delegate is.
# UNDERSCORE is ON for 32-bit x86, where the symbol table (not the export
# table) puts an underscore in front of every C and C++ name.
cmake_minimum_required(VERSION 3.16)
function(run out)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "failed (${result}): ${command}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Mangled names, one per list entry, to demangled ones.
function(demangle out)
    string(REPLACE ";" "\n" names "${ARGN}")
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/exports-mangled.txt" "${names}\n")
    execute_process(COMMAND "${CXXFILT}" -n
                    INPUT_FILE "${CMAKE_CURRENT_BINARY_DIR}/exports-mangled.txt"
                    OUTPUT_VARIABLE text RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${CXXFILT} failed")
    endif()
    string(REGEX REPLACE "\n$" "" text "${text}")
    string(REPLACE ";" "\\;" text "${text}")
    string(REPLACE "\n" ";" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

run(table "${OBJDUMP}" -p "${LIBRARY}")
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(.*)" table "${table}")
string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^\n]+" lines "${CMAKE_MATCH_1}")
set(exported_raw "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\t\\[ *[0-9]+\\] " "" name "${line}")
    list(APPEND exported_raw "${name}")
endforeach()
list(LENGTH exported_raw count)
if(count EQUAL 0)
    message(FATAL_ERROR "no export table in ${LIBRARY}")
endif()

foreach(entry qt_plugin_instance qt_plugin_query_metadata)
    if(NOT "${entry}" IN_LIST exported_raw AND NOT "${entry}_v2" IN_LIST exported_raw)
        string(REPLACE ";" "\n" all "${exported_raw}")
        message(FATAL_ERROR "${entry} is not exported under its plain name:\n${all}")
    endif()
endforeach()

demangle(exported ${exported_raw})
string(REGEX MATCHALL "[^;]*MyQDownloadTable(Plugin|Delegate)[^;]*" internal "${exported}")
if(internal)
    string(REPLACE ";" "\n" internal "${internal}")
    message(FATAL_ERROR "internal classes are exported:\n${internal}")
endif()

# Defined, global symbols from the full symbol table.
run(symbols "${NM}" --defined-only --extern-only "${LIBRARY}")
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(defined_raw "")
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
        set(name "${CMAKE_MATCH_1}")
        # (Not REGEX REPLACE "^_": it would take every underscore in front.)
        if(UNDERSCORE AND name MATCHES "^_")
            string(SUBSTRING "${name}" 1 -1 name)
        endif()
        # Import thunks (__imp_...) and the like are no code of the class.
        if(name MATCHES "^_Z")
            list(APPEND defined_raw "${name}")
        endif()
    endif()
endforeach()
demangle(defined ${defined_raw})
set(class_symbols "")
foreach(symbol IN LISTS defined)
    # The class and its members, without local entities of member functions
    # (lambdas, statics inside them), which belong to no interface. The
    # type's name string is reached only through its type information, which
    # is exported.
    if(symbol MATCHES "^((vtable|typeinfo) for )?MyQDownloadTable(::|$)"
       AND NOT symbol MATCHES "\\)::|\\{lambda")
        list(APPEND class_symbols "${symbol}")
    endif()
endforeach()
list(LENGTH class_symbols count)
if(count LESS 20)
    message(FATAL_ERROR "only ${count} symbols of MyQDownloadTable found in ${LIBRARY}: ${class_symbols}")
endif()
set(missing "")
foreach(symbol IN LISTS class_symbols)
    if(NOT "${symbol}" IN_LIST exported)
        list(APPEND missing "${symbol}")
    endif()
endforeach()
if(missing)
    string(REPLACE ";" "\n" missing "${missing}")
    message(FATAL_ERROR "members of MyQDownloadTable are not exported:\n${missing}")
endif()
message(STATUS "exports of ${LIBRARY} are as intended: ${count} symbols of MyQDownloadTable")
