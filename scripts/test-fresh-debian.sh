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

begun=$SECONDS
echo "=== A fresh Debian $suite root in $root ==="
scripts/debian-root.sh create "$suite" "$root"
# Committed work only: what a user who clones the repository gets.
git clone --quiet --no-hardlinks "$repo" "$root/root/VelmoraUI"
echo "=== $suite: the root made and the clone in it: $((SECONDS - begun)) s ==="

# step <title> <command>: runs the command in the root, and says how long
# it took.
step() {
    local started=$SECONDS
    echo "=== $suite: $1 ==="
    scripts/debian-root.sh run "$root" /bin/bash -c "cd /root/VelmoraUI && $2"
    echo "=== $suite: $1: $((SECONDS - started)) s ==="
}
step scripts/run-example.sh scripts/run-example.sh
step scripts/run-tests.sh scripts/run-tests.sh
if [ -n "$packages" ]; then
    step "installing ${packages//,/ }" "scripts/install-deps.sh ${packages//,/ }"
fi
for preset in "${workflows[@]}"; do
    step "workflow $preset" "CTEST_PARALLEL_LEVEL=\$(nproc) cmake --workflow --preset $preset"
done
if [ "$debian_packages" -eq 1 ]; then
    step scripts/build-packages.sh "scripts/build-packages.sh build/packages"
    step "the packages installed, checked and purged" \
        "tests/packaging/debian/check-installed.sh build/packages build/debian-check"
fi
echo "=== $suite: all passed in $((SECONDS - begun)) s ==="
