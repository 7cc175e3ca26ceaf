# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# cmake -DREADME=README.md -DEXAMPLE=examples/table/main.cpp -P readme_example.cmake
# The C++ block under README.md's "## Using the table" is, byte for byte, the
# code between "// README: Using the table" and "// README end" in the
# example, so that the README shows code that compiles and runs.

# The text of file between the first start after `after` and the next end.
function(text_between file after start end out)
    file(READ "${file}" text)
    string(FIND "${text}" "${after}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${file}: no \"${after}\"")
    endif()
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" "${start}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${file}: no \"${start}\" after \"${after}\"")
    endif()
    string(LENGTH "${start}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" "${end}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${file}: no \"${end}\" after \"${start}\"")
    endif()
    string(SUBSTRING "${text}" 0 ${at} text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

text_between("${README}" "\n## Using the table\n" "\n```cpp\n" "\n```\n" shown)
if(shown MATCHES "\n## ")
    message(FATAL_ERROR "${README}: the ```cpp block is not under \"## Using the table\"")
endif()
text_between("${EXAMPLE}" "\n" "\n// README: Using the table\n" "\n// README end\n" compiled)

if(NOT shown STREQUAL compiled)
    message(FATAL_ERROR "README.md shows\n${shown}\nbut ${EXAMPLE} compiles\n${compiled}\n"
                        "Change both together.")
endif()
message(STATUS "README.md's C++ example is the code of ${EXAMPLE}")
