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

# Sanitized compilers and tests take several times the memory of a plain
# build: at most 8 at a time.
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$jobs}"
for qt in "${versions[@]}"; do
    echo "=== Qt $qt, ASan + UBSan ==="
    cmake --workflow --preset "asan-qt$qt"
done
