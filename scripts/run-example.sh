#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Builds the example client against Qt 6 and runs it on real downloads with
# no network: velmora-example-server serves a few slow files on 127.0.0.1
# and hands the client their URLs; it stops when the client exits. The files
# go to a temporary folder, removed afterwards, and the client keeps its
# list and settings in a scratch home of its own, so that nothing of the
# user's is read or changed. Without a display it renders a screenshot to
# build/qt6/velmora-downloader.png instead, after a few seconds of them.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/caches.sh

scripts/install-deps.sh

velmoraui_use_ccache gcc
cmake --preset qt6
cmake --build --preset example
exe=build/qt6/apps/velmora-downloader/velmora-downloader
server=build/qt6/apps/velmora-downloader/tools/velmora-example-server

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-example.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
mkdir -p "$scratch/Downloads"
client=("$exe" --new-instance --output-dir "$scratch/Downloads")
if [ -x "$server" ]; then
    client=("$server" "${client[@]}")
else
    # A build without the tests' loopback server: the simulated rows.
    client+=(--demo)
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "${client[@]}" "$@"
    exit
fi
echo "No display found: rendering the window to build/qt6/velmora-downloader.png"
QT_QPA_PLATFORM=offscreen "${client[@]}" --screenshot build/qt6/velmora-downloader.png "$@"
echo "Wrote build/qt6/velmora-downloader.png"
