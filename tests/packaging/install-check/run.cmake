# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Installs the build tree into a scratch prefix, then builds and runs two
# clients against that prefix: the CMake package, and pkg-config. With
# OTHER_QT, the same source is also built for that Qt major version and
# installed into the same prefix: the two builds must not write one file in
# common (but for the pure Python files, the same in both), and clients of
# both are built from the shared prefix.
#   -DBUILD_DIR=<VelmoraUI build> -DWORK_DIR=<scratch> -DPACKAGE=<VelmoraUI[-qt5]>
#   -DGENERATOR=<generator> -DCXX=<compiler>
#   [-DCLIENT_CXX_FLAGS=<flags>] [-DCLIENT_LINKER_FLAGS=<flags>]
#   [-DOTHER_QT=<5|6> -DOTHER_PACKAGE=<name> -DSOURCE_DIR=<VelmoraUI source>]
# and, to install an existing build of the other Qt instead of building one,
#   VELMORAUI_INSTALL_CHECK_QT<5|6>_BUILD=<its build folder> in the environment
cmake_policy(VERSION 3.16)
set(src ${CMAKE_CURRENT_LIST_DIR})
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/runcommand.cmake)

# Every file and link below <dir>, relative to it.
function(list_tree dir out_var)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
    set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# Builds and runs the two clients of the package <package>.
function(check_clients package)
    run(${CMAKE_COMMAND} -S ${src} -B ${WORK_DIR}/cmake-client-${package} -G ${GENERATOR}
        -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} -DVELMORAUI_PACKAGE=${package}
        "-DCMAKE_CXX_FLAGS=${CLIENT_CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CLIENT_LINKER_FLAGS}")
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-client-${package})
    run(${WORK_DIR}/cmake-client-${package}/install-check)

    find_program(PKG_CONFIG pkg-config REQUIRED)
    file(GLOB pcdir LIST_DIRECTORIES true ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} "${pcdir}")
    execute_process(COMMAND ${PKG_CONFIG} --cflags --libs ${package}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "pkg-config does not know ${package}")
    endif()
    # pkg-config has no query for the licence field; read it from the file,
    # and let pkg-config check that the file as a whole is well formed.
    run(${PKG_CONFIG} --validate ${package})
    file(STRINGS ${pcdir}/${package}.pc license_line REGEX "^License:")
    if(NOT license_line STREQUAL "License: MIT")
        message(FATAL_ERROR "${package}.pc names the licence as '${license_line}'")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    file(GLOB libdir LIST_DIRECTORIES true ${prefix}/lib*/lib${package}.so ${prefix}/lib/*/lib${package}.so)
    get_filename_component(libdir "${libdir}" DIRECTORY)
    separate_arguments(client_flags UNIX_COMMAND "${CLIENT_CXX_FLAGS} ${CLIENT_LINKER_FLAGS}")
    run(${CXX} -std=c++17 -fPIC ${client_flags} ${src}/pkgconfig.cpp ${flags} -Wl,-rpath,${libdir}
        -o ${WORK_DIR}/pkgconfig-client-${package})
    run(${WORK_DIR}/pkgconfig-client-${package})
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
list_tree(${prefix} own_files)

# The licence text goes with the package, byte for byte.
set(installed_license ${prefix}/share/doc/${PACKAGE}/LICENSE)
if(NOT EXISTS ${installed_license})
    message(FATAL_ERROR "no share/doc/${PACKAGE}/LICENSE under ${prefix}")
endif()
file(SHA256 ${src}/../../../LICENSE expected_hash)
file(SHA256 ${installed_license} installed_hash)
if(NOT installed_hash STREQUAL expected_hash)
    message(FATAL_ERROR "${installed_license} differs from the source tree's LICENSE")
endif()

check_clients(${PACKAGE})

if(NOT OTHER_QT)
    return()
endif()

# The other Qt's build. A caller that has just built it from this source
# (scripts/run-tests.sh) names it in VELMORAUI_INSTALL_CHECK_QT<n>_BUILD;
# otherwise the library, its plugin, the Python module and the client are
# built here, without tests, unoptimised (only their names and their use
# matter here).
set(other_build "$ENV{VELMORAUI_INSTALL_CHECK_QT${OTHER_QT}_BUILD}")
set(other_prefix ${WORK_DIR}/prefix-qt${OTHER_QT})
if(other_build)
    # It must be what the name promises: this source, the other Qt, this
    # compiler.
    foreach(entry "CMAKE_HOME_DIRECTORY=${SOURCE_DIR}" "QT_MAJOR_VERSION=${OTHER_QT}"
                  "CMAKE_CXX_COMPILER=${CXX}")
        string(REGEX REPLACE "=.*" "" name "${entry}")
        string(REGEX REPLACE "^[^=]*=" "" expected "${entry}")
        file(STRINGS ${other_build}/CMakeCache.txt line REGEX "^${name}:")
        string(REGEX REPLACE "^[^=]*=" "" value "${line}")
        if(NOT value STREQUAL expected)
            message(FATAL_ERROR "VELMORAUI_INSTALL_CHECK_QT${OTHER_QT}_BUILD=${other_build} is not "
                                "a Qt ${OTHER_QT} build of ${SOURCE_DIR} with ${CXX} "
                                "(its ${name} is '${value}')")
        endif()
    endforeach()
    message(STATUS "The Qt ${OTHER_QT} build: ${other_build}")
else()
    set(other_build ${WORK_DIR}/build-qt${OTHER_QT})
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${other_build} -G ${GENERATOR}
        -DQT_MAJOR_VERSION=${OTHER_QT} -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_COMPILER=${CXX}
        -DVELMORAUI_BUILD_TESTS=OFF -DVELMORAUI_BUILD_EXAMPLES=OFF -DVELMORAUI_BUILD_BENCHMARKS=OFF
        -DVELMORAUI_BUILD_DOCS=OFF "-DCMAKE_CXX_FLAGS=${CLIENT_CXX_FLAGS}"
        "-DCMAKE_SHARED_LINKER_FLAGS=${CLIENT_LINKER_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CLIENT_LINKER_FLAGS}")
    run(${CMAKE_COMMAND} --build ${other_build})
endif()

# Alone first, to see which files the two have in common.
run(${CMAKE_COMMAND} --install ${other_build} --prefix ${other_prefix})
list_tree(${other_prefix} other_files)
set(shared "")
foreach(file IN LISTS other_files)
    if(file IN_LIST own_files)
        # The pure Python package is the same for every PyQt; Debian ships
        # it once, in python3-velmoraui.
        if(file MATCHES "^lib/python3[^/]*/dist-packages/(VelmoraUI/(__init__|_binding|QtVelmora)|MyQDownloadTable)\\.py$")
            file(SHA256 ${prefix}/${file} own_hash)
            file(SHA256 ${other_prefix}/${file} other_hash)
            if(own_hash STREQUAL other_hash)
                continue()
            endif()
        endif()
        list(APPEND shared ${file})
    endif()
endforeach()
if(shared)
    string(REPLACE ";" "\n  " shared "${shared}")
    message(FATAL_ERROR "the Qt ${OTHER_QT} build installs files of this one's:\n  ${shared}")
endif()
list(LENGTH own_files own_count)
list(LENGTH other_files other_count)
message(STATUS "${own_count} and ${other_count} files installed, none in common "
               "but the pure Python package")

run(${CMAKE_COMMAND} --install ${other_build} --prefix ${prefix})
check_clients(${OTHER_PACKAGE})
# And this build's clients still build and run beside the other's files.
file(REMOVE_RECURSE ${WORK_DIR}/cmake-client-${PACKAGE})
check_clients(${PACKAGE})

# Each installed client starts from the shared prefix, with its own library.
file(GLOB programs ${prefix}/bin/*)
foreach(program IN LISTS programs)
    run(${program} --version)
endforeach()
