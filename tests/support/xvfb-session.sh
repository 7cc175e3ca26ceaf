#!/bin/sh
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# xvfb-session.sh COMMAND [ARGS...]
# Runs COMMAND on an X server of its own and stops the server afterwards.
# Xvfb picks a free display number itself (-displayfd) and says which once it
# accepts connections, so servers started at the same moment (ctest -j, both
# Qt builds at once) never share a number, as xvfb-run -a's guess can. The
# server admits only holders of a fresh cookie, kept in a scratch folder of
# this run's own.
#
# -noreset: by default an X server resets when its last client leaves, and a
# client that connects during the reset is dropped ("could not connect to
# display"). A command whose first client leaves before the next one comes
# (at-spi-bus-launcher sets its property on the root window and goes) would
# race with that reset.
set -eu

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-xvfb.XXXXXX")
server=""
stop() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The server reads every cookie in its -auth file whatever display the entry
# names; the client looks its display up, so that entry is added once known.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
export XAUTHORITY="$scratch/Xauthority"
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"

mkfifo "$scratch/display"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -screen 0 1280x1024x24 \
    3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
server=$!
# Blocks until the server writes its number, or ends without one.
number=""
read -r number <"$scratch/display" || true
if [ -z "$number" ]; then
    echo "xvfb-session.sh: Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi
xauth -q -f "$XAUTHORITY" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
export DISPLAY=":$number"

status=0
"$@" || status=$?
if [ "$status" -ne 0 ]; then
    echo "xvfb-session.sh: exit status $status on display :$number; the server said:" >&2
    cat "$scratch/xvfb.log" >&2
fi
exit "$status"
