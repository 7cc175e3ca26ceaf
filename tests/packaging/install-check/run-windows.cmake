# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# The Windows install check: packs the build tree as its ZIP archive with
# CPack, unpacks it, checks what it holds, and builds clients against the
# unpacked folder (the CMake package, and pkg-config) with the same
# cross toolchain, then runs them under the emulator (Wine), with nothing of
# the build tree in reach: the DLL comes from the archive's plugin folder.
# One of them also loads that DLL as its Designer plugin.
#   -DBUILD_DIR=<VelmoraUI build> -DWORK_DIR=<scratch> -DGENERATOR=<generator>
#   -DPACKAGE=<VelmoraUI or VelmoraUI-qt5: the name of every file installed>
#   -DCXX=<compiler> -DTOOLCHAIN=<toolchain file> -DWINDOWS_QT_PREFIX=<Qt for Windows>
#   -DEMULATOR=<emulator command, its arguments joined by |> -DLIBRARY=<built DLL>
cmake_minimum_required(VERSION 3.16)
set(src ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${WORK_DIR})
string(REPLACE "|" ";" emulator "${EMULATOR}")

include(${CMAKE_CURRENT_LIST_DIR}/runcommand.cmake)

get_filename_component(cmake_dir "${CMAKE_COMMAND}" DIRECTORY)
find_program(CPACK NAMES cpack HINTS "${cmake_dir}" REQUIRED)
run(${CPACK} -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/package)
file(GLOB archives ${WORK_DIR}/package/*.zip)
list(LENGTH archives count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one ZIP archive, found: ${archives}")
endif()
file(ARCHIVE_EXTRACT INPUT ${archives} DESTINATION ${WORK_DIR}/unpacked)
# One folder at the top, named as the archive.
get_filename_component(name ${archives} NAME)
string(REGEX REPLACE "\\.zip$" "" name "${name}")
file(GLOB top LIST_DIRECTORIES true ${WORK_DIR}/unpacked/*)
set(prefix ${WORK_DIR}/unpacked/${name})
if(NOT top STREQUAL prefix)
    message(FATAL_ERROR "the archive should hold the one folder ${name}, holds: ${top}")
endif()

set(dll plugins/designer/${PACKAGE}.dll)
foreach(file
        ${dll} lib/lib${PACKAGE}.dll.a
        include/${PACKAGE}/MyQDownloadTable.h include/${PACKAGE}/velmoraui_export.h
        lib/cmake/${PACKAGE}/${PACKAGE}Config.cmake lib/cmake/${PACKAGE}/${PACKAGE}ConfigVersion.cmake
        lib/cmake/${PACKAGE}/${PACKAGE}Targets.cmake lib/pkgconfig/${PACKAGE}.pc
        share/doc/${PACKAGE}/LICENSE)
    if(NOT EXISTS ${prefix}/${file})
        message(FATAL_ERROR "the archive lacks ${file}")
    endif()
endforeach()
# One DLL, the one built: an application that links it and loads it as a
# Designer plugin must not find a second copy.
file(GLOB_RECURSE dlls RELATIVE ${prefix} ${prefix}/*.dll)
if(NOT dlls STREQUAL dll)
    message(FATAL_ERROR "the archive should hold one DLL, ${dll}: ${dlls}")
endif()
foreach(pair "${prefix}/${dll}|${LIBRARY}"
             "${prefix}/share/doc/${PACKAGE}/LICENSE|${src}/../../../LICENSE")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 packed)
    list(GET pair 1 original)
    file(SHA256 ${packed} packed_hash)
    file(SHA256 ${original} original_hash)
    if(NOT packed_hash STREQUAL original_hash)
        message(FATAL_ERROR "${packed} differs from ${original}")
    endif()
endforeach()

# The clients run with the archive's plugin folder on PATH (WINEPATH under
# Wine), as an application using the archive must.
set(ENV{WINEPATH} "${prefix}/plugins/designer")
set(ENV{QT_QPA_PLATFORM} offscreen)

run(${CMAKE_COMMAND} -S ${src} -B ${WORK_DIR}/cmake-client -G ${GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DVELMORAUI_WINDOWS_QT_PREFIX=${WINDOWS_QT_PREFIX}
    -DCMAKE_PREFIX_PATH=${prefix} -DVELMORAUI_PACKAGE=${PACKAGE})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-client)
run(${emulator} ${WORK_DIR}/cmake-client/install-check.exe)
run(${emulator} ${WORK_DIR}/cmake-client/designerplugin.exe ${prefix}/plugins/designer)

find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig:${WINDOWS_QT_PREFIX}/lib/pkgconfig")
# Only the Windows packages: none of the Linux system's.
set(ENV{PKG_CONFIG_LIBDIR} "${prefix}/lib/pkgconfig:${WINDOWS_QT_PREFIX}/lib/pkgconfig")
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs ${PACKAGE}
                OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know ${PACKAGE}")
endif()
run(${PKG_CONFIG} --validate ${PACKAGE})
file(STRINGS ${prefix}/lib/pkgconfig/${PACKAGE}.pc license_line REGEX "^License:")
if(NOT license_line STREQUAL "License: MIT")
    message(FATAL_ERROR "${PACKAGE}.pc names the licence as '${license_line}'")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${CXX} -std=c++17 ${src}/pkgconfig.cpp ${flags} -o ${WORK_DIR}/pkgconfig-client.exe)
run(${emulator} ${WORK_DIR}/pkgconfig-client.exe)
