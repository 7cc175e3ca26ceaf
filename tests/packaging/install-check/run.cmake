# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Installs the build tree into a scratch prefix, then builds and runs two
# clients against that prefix: the CMake package, and pkg-config.
#   -DBUILD_DIR=<VelmoraUI build> -DWORK_DIR=<scratch> -DQT_MAJOR_VERSION=<5|6>
#   -DGENERATOR=<generator> -DCXX=<compiler>
#   [-DCLIENT_CXX_FLAGS=<flags>] [-DCLIENT_LINKER_FLAGS=<flags>]
set(src ${CMAKE_CURRENT_LIST_DIR})
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        string(REPLACE ";" " " cmd "${ARGN}")
        message(FATAL_ERROR "failed (${rc}): ${cmd}")
    endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The licence text goes with the package, byte for byte.
file(GLOB installed_license ${prefix}/share/doc/*/LICENSE)
if(NOT installed_license)
    message(FATAL_ERROR "no share/doc/<package>/LICENSE under ${prefix}")
endif()
file(SHA256 ${src}/../../../LICENSE expected_hash)
file(SHA256 ${installed_license} installed_hash)
if(NOT installed_hash STREQUAL expected_hash)
    message(FATAL_ERROR "${installed_license} differs from the source tree's LICENSE")
endif()

run(${CMAKE_COMMAND} -S ${src} -B ${WORK_DIR}/cmake-client -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX}
    "-DCMAKE_CXX_FLAGS=${CLIENT_CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CLIENT_LINKER_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-client)
run(${WORK_DIR}/cmake-client/install-check)

find_program(PKG_CONFIG pkg-config REQUIRED)
file(GLOB pcdir LIST_DIRECTORIES true ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "${pcdir}")
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs VelmoraUI
                OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know VelmoraUI")
endif()
# pkg-config has no query for the licence field; read it from the file, and
# let pkg-config check that the file as a whole is well formed.
run(${PKG_CONFIG} --validate VelmoraUI)
file(STRINGS ${pcdir}/VelmoraUI.pc license_line REGEX "^License:")
if(NOT license_line STREQUAL "License: MIT")
    message(FATAL_ERROR "VelmoraUI.pc names the licence as '${license_line}'")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
file(GLOB libdir LIST_DIRECTORIES true ${prefix}/lib*/libVelmoraUI.so ${prefix}/lib/*/libVelmoraUI.so)
get_filename_component(libdir "${libdir}" DIRECTORY)
separate_arguments(client_flags UNIX_COMMAND "${CLIENT_CXX_FLAGS} ${CLIENT_LINKER_FLAGS}")
run(${CXX} -std=c++17 -fPIC ${client_flags} ${src}/pkgconfig.cpp ${flags} -Wl,-rpath,${libdir}
    -o ${WORK_DIR}/pkgconfig-client)
run(${WORK_DIR}/pkgconfig-client)
