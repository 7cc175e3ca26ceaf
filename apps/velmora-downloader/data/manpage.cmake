# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Writes the manual page OUTPUT from the program's own --help and --version
# (help2man), with INCLUDE for what --help does not say, so that the page
# cannot fall behind the options.
#   -DHELP2MAN=<help2man> -DPROGRAM=<built program> -DINCLUDE=<file.h2m>
#   -DNAME=<one line for the NAME section> -DOUTPUT=<page>
# The program runs headless, with a made-up home whose path becomes "~", so
# that the page says "~/Downloads" and not the builder's own folder.
get_filename_component(program_dir "${PROGRAM}" DIRECTORY)
get_filename_component(program_name "${PROGRAM}" NAME)
set(fake_home "/HOME")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_CONFIG_HOME --unset=XDG_DOWNLOAD_DIR
            --unset=LANGUAGE LC_ALL=C.UTF-8 HOME=${fake_home} QT_QPA_PLATFORM=offscreen
            ASAN_OPTIONS=detect_leaks=0 "PATH=${program_dir}:$ENV{PATH}"
            "${HELP2MAN}" --no-info "--name=${NAME}"
            "--include=${INCLUDE}" "--output=${OUTPUT}.tmp" "${program_name}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "help2man failed on ${PROGRAM}")
endif()
file(READ "${OUTPUT}.tmp" page)
string(REPLACE "${fake_home}/" "~/" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
file(REMOVE "${OUTPUT}.tmp")
