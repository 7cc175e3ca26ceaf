# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Cross compiling for Windows with Debian's MinGW-w64, included by the
# toolchain file of each target, which sets VELMORAUI_MINGW_TRIPLET.
#
# The -posix compilers: their C++ library has std::thread, which Qt needs.
# VELMORAUI_WINDOWS_QT_PREFIX names the Qt for Windows to build against (the
# presets give it); the search for libraries and headers stays inside it and
# MinGW's own folder, so nothing of the Linux system leaks in.

set(CMAKE_SYSTEM_NAME Windows)
if(VELMORAUI_MINGW_TRIPLET MATCHES "^i686")
    set(CMAKE_SYSTEM_PROCESSOR x86)
else()
    set(CMAKE_SYSTEM_PROCESSOR AMD64)
endif()

set(CMAKE_C_COMPILER /usr/bin/${VELMORAUI_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${VELMORAUI_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER /usr/bin/${VELMORAUI_MINGW_TRIPLET}-windres)
set(CMAKE_AR /usr/bin/${VELMORAUI_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${VELMORAUI_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# Try-compile projects see the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMORAUI_MINGW_TRIPLET VELMORAUI_WINDOWS_QT_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${VELMORAUI_MINGW_TRIPLET})
if(VELMORAUI_WINDOWS_QT_PREFIX)
    if(NOT EXISTS "${VELMORAUI_WINDOWS_QT_PREFIX}/include")
        message(FATAL_ERROR "No Qt for Windows in ${VELMORAUI_WINDOWS_QT_PREFIX}: "
                            "run scripts/build-windows-qt.sh (as root) first")
    endif()
    list(APPEND CMAKE_FIND_ROOT_PATH "${VELMORAUI_WINDOWS_QT_PREFIX}")
    list(APPEND CMAKE_PREFIX_PATH "${VELMORAUI_WINDOWS_QT_PREFIX}")
endif()
# Whatever else CMAKE_PREFIX_PATH names (an unpacked VelmoraUI archive, say)
# is for Windows as well.
foreach(_velmoraui_prefix IN LISTS CMAKE_PREFIX_PATH)
    list(APPEND CMAKE_FIND_ROOT_PATH "${_velmoraui_prefix}")
endforeach()
# Programs (moc, uic, objdump, ...) run here, on Linux.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt 6 cross builds take their host tools (moc, rcc, uic) from Debian's own
# Qt 6 of the same version.
if(NOT DEFINED QT_HOST_PATH)
    set(QT_HOST_PATH /usr CACHE PATH "Qt for the build machine, whose tools a cross build runs")
endif()
if(NOT DEFINED QT_HOST_PATH_CMAKE_DIR)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH
        "CMake packages of the Qt in QT_HOST_PATH")
endif()
