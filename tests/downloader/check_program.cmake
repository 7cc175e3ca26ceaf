# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# What the installed program says about itself.
#   -DPROGRAM=<program> -DCHECK=version -DVERSION=<x.y.z> [-DCA_FILE=<pem>]
#       --version prints "velmora-downloader <x.y.z>" and exits 0, with no
#       display to connect to
#   -DPROGRAM=<program> -DCHECK=manpage -DMANPAGE=<page>
#       the manual page names every option that --help lists, and no
#       folder of the machine it was written on
cmake_policy(VERSION 3.16)
function(run_program out_var)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
                "${PROGRAM}" ${ARGN}
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} ${ARGN} exited with ${rc}:\n${out}${err}")
    endif()
    set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "version")
    # Without a display: --version must not need one. Nor does it read the
    # certificates that SSL_CERT_FILE names (CA_FILE, if given), or say a
    # word on stderr.
    set(certificates "")
    if(CA_FILE)
        set(certificates "SSL_CERT_FILE=${CA_FILE}")
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                --unset=QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 ${certificates}
                "${PROGRAM}" --version
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} --version exited with ${rc}:\n${out}${err}")
    endif()
    if(NOT err STREQUAL "")
        message(FATAL_ERROR "--version wrote to stderr:\n${err}")
    endif()
    if(NOT out STREQUAL "velmora-downloader ${VERSION}\n")
        message(FATAL_ERROR "--version printed \"${out}\", not \"velmora-downloader ${VERSION}\"")
    endif()
elseif(CHECK STREQUAL "manpage")
    run_program(help --help)
    string(REGEX MATCHALL "--[a-z][a-z-]*" options "${help}")
    list(REMOVE_DUPLICATES options)
    list(LENGTH options count)
    if(count LESS 5)
        message(FATAL_ERROR "--help lists only ${count} options:\n${help}")
    endif()
    file(READ "${MANPAGE}" page)
    foreach(option IN LISTS options)
        # roff writes each hyphen of an option as \-
        string(REPLACE "-" "\\-" escaped "${option}")
        string(FIND "${page}" "${escaped}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${MANPAGE} does not name ${option}")
        endif()
    endforeach()
    if(page MATCHES "/HOME|/root/|/home/")
        message(FATAL_ERROR "${MANPAGE} names a folder of the machine that wrote it")
    endif()
    message(STATUS "${MANPAGE} names all ${count} options of --help")
else()
    message(FATAL_ERROR "CHECK must be version or manpage")
endif()
