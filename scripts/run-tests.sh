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

# The presets say how each build is configured, built and tested (a workflow
# per build); this only picks them and runs every test in parallel.
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
for qt in 5 6; do
    echo "=== Qt $qt ==="
    cmake --workflow --preset "ci-qt$qt"
    # Qt 6's install check puts a Qt 5 build beside its own: this one, just
    # built, rather than one more of its own.
    export VELMORAUI_INSTALL_CHECK_QT5_BUILD=$PWD/build/ci-qt5
done
