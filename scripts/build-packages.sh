#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Builds the Debian binary packages of VelmoraUI for the Debian release this
# runs on (12 or 13), with Debian's own tools: the tree's files (as they are
# in the working tree, tracked ones only) are copied to a scratch folder,
# packaging/debian/ becomes its debian/, and dpkg-buildpackage -b builds it
# without the test suite (CI runs that elsewhere). lintian then checks every
# package and fails the run on an error or a warning. The .deb files land in
# OUTPUT_DIR (default build/packages), their debugging symbols in
# OUTPUT_DIR/dbgsym; install them with
#   apt-get install ./build/packages/*.deb
#
#   scripts/build-packages.sh [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

# The build dependencies are the project's own (install-deps.sh), plus
# Debian's packaging tools.
scripts/install-deps.sh debhelper dh-python lintian

repo=$PWD
out=$(realpath -m "${1:-build/packages}")
version=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
# A fixed scratch folder in the build tree, not a new name each time: its
# path is in every compile command (dpkg-buildflags maps it away with
# -ffile-prefix-map), so only a path that stays lets ccache find the last
# build's objects.
work=$repo/build/debian-packaging
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
src=$work/velmoraui-$version

# debhelper's CMake build knows no presets; CMake takes the presets'
# compiler launcher from the environment instead.
. scripts/caches.sh
velmoraui_use_ccache gcc
export CMAKE_C_COMPILER_LAUNCHER=$repo/cmake/ccache-launcher.sh
export CMAKE_CXX_COMPILER_LAUNCHER=$repo/cmake/ccache-launcher.sh

echo "=== Copying the tree to $src ==="
mkdir -p "$src"
git ls-files -z | tar --null --no-recursion -T - -cf - | tar -xf - -C "$src"
# debian/ at the top of the tree, where dpkg-buildpackage looks for it.
cp -r "$repo/packaging/debian" "$src/debian"

echo "=== dpkg-buildpackage -b -us -uc ==="
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
(
    cd "$src"
    export DEB_BUILD_OPTIONS="nocheck parallel=$jobs ${DEB_BUILD_OPTIONS:-}"
    dpkg-buildpackage -b -us -uc
)

mkdir -p "$out/dbgsym"
rm -f "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo "$out"/dbgsym/*.deb
mv "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out"/

echo "=== lintian ==="
# Errors and warnings fail; the overrides in packaging/debian/ say why each
# is one.
lintian --fail-on error,warning --info --display-info "$out"/*.changes

# The detached debugging symbols apart, so that ./*.deb is what users install.
mv "$out"/*-dbgsym_*.deb "$out/dbgsym/"

echo "=== Built in $out ==="
ls -1 "$out"/*.deb
