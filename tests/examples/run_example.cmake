# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# cmake [-DEMULATOR=<command|args>] -DPROGRAM=<example> -DSCREENSHOT=<png> -P run_example.cmake
# Runs an example with --screenshot: it must start, draw its window into the
# file and exit with status 0. (Its stderr holds the table's trace lines.)
file(REMOVE "${SCREENSHOT}")
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} "${PROGRAM}" --screenshot "${SCREENSHOT}"
                RESULT_VARIABLE status ERROR_VARIABLE errors TIMEOUT 50)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${PROGRAM} exited with ${status}:\n${errors}")
endif()
if(NOT EXISTS "${SCREENSHOT}")
    message(FATAL_ERROR "${PROGRAM} wrote no ${SCREENSHOT}")
endif()
# A PNG starts with its signature and then the IHDR chunk: width and height.
file(READ "${SCREENSHOT}" head LIMIT 24 HEX)
if(NOT head MATCHES "^89504e470d0a1a0a0000000d49484452")
    message(FATAL_ERROR "${SCREENSHOT} is no PNG: ${head}")
endif()
string(SUBSTRING "${head}" 32 8 width)
string(SUBSTRING "${head}" 40 8 height)
math(EXPR width "0x${width}")
math(EXPR height "0x${height}")
if(width LESS 200 OR height LESS 100)
    message(FATAL_ERROR "${SCREENSHOT} is ${width}x${height}: no window was drawn")
endif()
message(STATUS "${PROGRAM}: ${width}x${height} window drawn")
