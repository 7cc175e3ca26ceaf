#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Builds the example client against Qt 6 and runs it. Without a display it
# renders a screenshot to build/qt6/velmora-downloader.png instead.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/caches.sh

scripts/install-deps.sh

velmoraui_use_ccache gcc
cmake --preset qt6
cmake --build --preset example
exe=build/qt6/apps/velmora-downloader/velmora-downloader

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$exe" "$@"
fi
echo "No display found: rendering the window to build/qt6/velmora-downloader.png"
QT_QPA_PLATFORM=offscreen "$exe" --screenshot build/qt6/velmora-downloader.png "$@"
echo "Wrote build/qt6/velmora-downloader.png"
