#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Proves the README's quick start on a fresh Debian system: builds a minimal
# root of SUITE (default trixie, Debian 13) with only git and CA
# certificates, clones this repository's committed HEAD into it, and runs the
# README's two commands there, as a new user would. Then runs each extra
# workflow preset given with --workflow (CI adds the Clang build this way),
# after installing what those need with --packages (through the project's
# own install-deps.sh, and only after the quick start has proved itself
# without them). With --debian-packages it then builds the Debian packages
# there (scripts/build-packages.sh), installs them with apt-get, checks them
# as a user meets them and purges them again
# (tests/packaging/debian/check-installed.sh). The root is removed however
# the run ends, unless --keep is given. Needs root (chroot) and mmdebstrap.
#
#   scripts/test-fresh-debian.sh [--suite SUITE] [--packages P,Q]
#                                [--workflow PRESET]... [--debian-packages]
#                                [--keep]
set -euo pipefail
cd "$(dirname "$0")/.."

suite=trixie
packages=""
workflows=()
keep=0
debian_packages=0
while [ $# -gt 0 ]; do
    case "$1" in
    --suite) suite=$2; shift 2 ;;
    --packages) packages=$2; shift 2 ;;
    --workflow) workflows+=("$2"); shift 2 ;;
    --debian-packages) debian_packages=1; shift ;;
    --keep) keep=1; shift ;;
    *) echo "test-fresh-debian.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

repo=$PWD
root=$(mktemp -d "${TMPDIR:-/var/tmp}/velmoraui-$suite.XXXXXX")
cleanup() {
    if [ "$keep" -eq 1 ]; then
        echo "Kept the root in $root (remove it with scripts/debian-root.sh remove $root)"
    else
        "$repo/scripts/debian-root.sh" remove "$root"
    fi
}
trap cleanup EXIT

echo "=== A fresh Debian $suite root in $root ==="
scripts/debian-root.sh create "$suite" "$root"
# Committed work only: what a user who clones the repository gets.
git clone --quiet --no-hardlinks "$repo" "$root/root/VelmoraUI"

inside() {
    scripts/debian-root.sh run "$root" /bin/bash -c "cd /root/VelmoraUI && $1"
}
echo "=== $suite: scripts/run-example.sh ==="
inside scripts/run-example.sh
echo "=== $suite: scripts/run-tests.sh ==="
inside scripts/run-tests.sh
if [ -n "$packages" ]; then
    echo "=== $suite: installing ${packages//,/ } ==="
    inside "scripts/install-deps.sh ${packages//,/ }"
fi
for preset in "${workflows[@]}"; do
    echo "=== $suite: workflow $preset ==="
    inside "CTEST_PARALLEL_LEVEL=\$(nproc) cmake --workflow --preset $preset"
done
if [ "$debian_packages" -eq 1 ]; then
    started=$SECONDS
    echo "=== $suite: scripts/build-packages.sh ==="
    inside "scripts/build-packages.sh build/packages"
    built=$SECONDS
    echo "=== $suite: the packages installed, checked and purged ==="
    inside "tests/packaging/debian/check-installed.sh build/packages build/debian-check"
    echo "=== $suite: packages built in $((built - started)) s, checked in $((SECONDS - built)) s ==="
fi
echo "=== $suite: all passed ==="
