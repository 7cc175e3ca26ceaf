#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Proves the project on a fresh Debian system: builds a minimal root of
# SUITE (default trixie, Debian 13) with only git and CA certificates,
# clones this repository's committed HEAD into it, and runs there what each
# STEP names, as a new user would:
#
#   readme    (the default) the README's two commands, exactly as written
#   clang     the suite built with Clang, warnings as errors
#             (scripts/run-tests.sh clang, after scripts/install-deps.sh clang)
#   packages  the Debian packages built (scripts/build-packages.sh),
#             installed with apt-get, checked as a user meets them and purged
#             again (tests/packaging/debian/check-installed.sh)
#   warm      fills the caches the other steps use, and tests nothing (the
#             packages they install, the compiler caches; see
#             scripts/warm-caches.sh)
#
# The steps run in the one root, in the order given. The root comes from
# scripts/debian-root.sh, with the compiler caches and the apt archive of the
# cache folder mounted in it (scripts/caches.sh), and is removed however the
# run ends, unless --keep is given. Needs root (chroot) and mmdebstrap.
#
#   scripts/test-fresh-debian.sh [--suite SUITE] [--keep] [STEP...]
set -euo pipefail
cd "$(dirname "$0")/.."

suite=trixie
steps=()
keep=0
while [ $# -gt 0 ]; do
    case "$1" in
    --suite) suite=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    readme | clang | packages | warm) steps+=("$1"); shift ;;
    *) echo "test-fresh-debian.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
[ ${#steps[@]} -gt 0 ] || steps=(readme)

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
for what in "${steps[@]}"; do
    case "$what" in
    readme)
        step scripts/run-example.sh scripts/run-example.sh
        step scripts/run-tests.sh scripts/run-tests.sh
        ;;
    clang)
        step "installing clang" "scripts/install-deps.sh clang"
        step "scripts/run-tests.sh clang" "scripts/run-tests.sh clang"
        ;;
    packages)
        step scripts/build-packages.sh "scripts/build-packages.sh build/packages"
        step "the packages installed, checked and purged" \
            "tests/packaging/debian/check-installed.sh build/packages build/debian-check"
        ;;
    warm)
        step "the packages of every step" \
            "scripts/install-deps.sh clang libclang-rt-dev debhelper dh-python lintian"
        step "the compiler caches" \
            "scripts/run-example.sh >/dev/null && scripts/run-tests.sh --build-only ci clang && scripts/build-packages.sh build/packages"
        ;;
    esac
done
echo "=== $suite: all passed in $((SECONDS - begun)) s ==="
