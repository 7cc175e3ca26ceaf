#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Builds VelmoraUI, its tests and the example with AddressSanitizer (leak
# checking on) and UndefinedBehaviorSanitizer against Qt 5 and Qt 6, and runs
# the whole test suite under them. Any report fails the run. Build trees go to
# build/asan-qt5 and build/asan-qt6. Pass "5" or "6" to build only one.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

versions=("$@")
[ ${#versions[@]} -gt 0 ] || versions=(5 6)

export QT_QPA_PLATFORM=offscreen
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
for qt in "${versions[@]}"; do
    echo "=== Qt $qt, ASan + UBSan ==="
    cmake --preset "asan-qt$qt"
    cmake --build --preset "asan-qt$qt" --parallel "$jobs"
    ctest --preset "asan-qt$qt" --parallel "$jobs"
done
