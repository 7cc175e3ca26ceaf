#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Builds VelmoraUI for Windows, 32-bit against Qt 5.15 and 64-bit against
# Qt 6, with MinGW-w64, runs its tests under Wine and packs each build as a
# ZIP archive. Qt for Windows comes from scripts/build-windows-qt.sh, which
# builds it once and reuses it after. Build trees go to build/windows-qt5 and
# build/windows-qt6. Runs as root (it installs packages).
set -euo pipefail
cd "$(dirname "$0")/.."

# Everything the Windows builds need, Linux's own Qt 6 (the host tools)
# included, comes with Qt for Windows; the Linux suite's packages are not
# needed.
scripts/build-windows-qt.sh

# Each Wine program start costs seconds of mostly waiting: more tests at once
# than cores.
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(( $(nproc) * 2 ))}"
for qt in 5 6; do
    echo "=== Windows, Qt $qt ==="
    cmake --workflow --preset "windows-qt$qt"
done
