#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Builds VelmoraUI with its tests against Qt 5 and Qt 6 and runs the whole
# test suite for each, headless. Build trees go to build/ci-qt5 and
# build/ci-qt6.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
for qt in 5 6; do
    echo "=== Qt $qt ==="
    cmake --preset "ci-qt$qt"
    cmake --build --preset "ci-qt$qt" --parallel "$jobs"
    ctest --preset "ci-qt$qt" --parallel "$jobs"
done
