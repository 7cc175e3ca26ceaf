#!/bin/sh
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# wine-run.sh <MinGW triplet> <Qt for Windows prefix> <program.exe> [args...]
#
# Runs a Windows program of the build under Wine as ctest's emulator
# (CMAKE_CROSSCOMPILING_EMULATOR), so that tests see what they would on
# Windows with Qt's and MinGW's DLLs on PATH.
set -eu
triplet=$1 qt=$2
shift 2

# One Wine prefix per user, made once; parallel tests wait for it.
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/velmoraui/wine}"
if [ ! -f "$WINEPREFIX/.velmoraui-ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.velmoraui-ready" ]; then
            # With the test's WINEPATH Wine's own set-up fails to start.
            env -u WINEPATH WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
                wine wineboot --init >"$WINEPREFIX.log" 2>&1 || true
            wineserver --wait || true
            if [ ! -f "$WINEPREFIX/system.reg" ]; then
                echo "wine-run.sh: could not make the Wine prefix $WINEPREFIX:" >&2
                cat "$WINEPREFIX.log" >&2
                exit 1
            fi
            touch "$WINEPREFIX/.velmoraui-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
fi

# Wine starts Windows programs with its own PATH; WINEPATH adds to it. A test
# that needs more (the folder of VelmoraUI.dll) sets WINEPATH itself.
runtime=$(dirname "$("/usr/bin/$triplet-g++-posix" -print-file-name=libstdc++-6.dll)")
winpthread=$(dirname "$("/usr/bin/$triplet-g++-posix" -print-file-name=libwinpthread-1.dll)")
export WINEPATH="${WINEPATH:+$WINEPATH;}$qt/bin;$runtime;$winpthread"

# Wine hands no Unix variable named QT_* to Windows programs, but passes
# WINEQT_FOO as QT_FOO: re-export every QT_ variable that way.
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    eval "export WINE$name=\"\$$name\""
done
# Without a console QtTest writes to OutputDebugString, where ctest sees
# nothing; and the offscreen platform on Windows reads fonts only from
# QT_QPA_FONTDIR (or <Qt>/lib/fonts), else it draws no text.
export WINEQT_FORCE_STDERR_LOGGING=1
export WINEQT_QPA_FONTDIR="${QT_QPA_FONTDIR:-/usr/share/fonts/truetype/dejavu}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

exec wine "$@"
