#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Fills every cache that CI uses (scripts/caches.sh), once per machine:
# Qt for Windows, the compiler cache of each toolchain (by building, not
# testing, every preset CI builds: GCC, Clang, both MinGW-w64 triplets, and
# GCC 14 and Clang 19 in a fresh Debian 13 root), the Debian 13 base tarball
# and the packages that root installs. CI never depends on it: with every
# cache cold it still fits its budget, leaving out what it must
# (bash .ci/run --plan shows what). Run as root; VELMORAUI_CACHE_DIR moves
# the caches.
#
#   scripts/warm-caches.sh
set -euo pipefail
cd "$(dirname "$0")/.."

step() {
    local started=$SECONDS
    echo "=== warm-caches: $* ==="
    "$@"
    echo "=== warm-caches: $*: $((SECONDS - started)) s ==="
}
step scripts/install-deps.sh reuse mmdebstrap clang libclang-rt-dev
step scripts/build-windows-qt.sh
step scripts/run-tests.sh --build-only ci asan fuzz windows
step scripts/test-fresh-debian.sh warm
