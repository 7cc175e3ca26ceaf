#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Builds VelmoraUI with the presets of a family and runs the whole test
# suite of each, headless; installs first what the family needs.
#
#   scripts/run-tests.sh [--build-only] [FAMILY | PRESET]...
#
#   ci       (the default, the README's test command) ci-qt5 and ci-qt6:
#            GCC, Qt 5 and Qt 6, warnings as errors
#   asan     asan-qt5 and asan-qt6: the same suite under AddressSanitizer
#            (leak checking on) and UndefinedBehaviorSanitizer; any report
#            fails the run
#   clang    ci-clang-qt6: Clang, warnings as errors
#   windows  windows-qt5 (32-bit) and windows-qt6 (64-bit): cross-built with
#            MinGW-w64 against a Qt for Windows (scripts/build-windows-qt.sh
#            builds it when its cache lacks it; as root), tests under Wine,
#            and the ZIP archives
#   fuzz     the libFuzzer targets, built only (scripts/run-fuzzers.sh runs
#            them)
#
# or single presets (asan-qt6, windows-qt5, ...). Build trees go to
# build/<preset>. --build-only configures and builds without running the
# tests (scripts/warm-caches.sh fills the compiler caches this way). Every
# compile goes through ccache, into the cache of its toolchain
# (scripts/caches.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/caches.sh

build_only=0
presets=()
[ $# -gt 0 ] || set -- ci
for arg in "$@"; do
    case "$arg" in
    --build-only) build_only=1 ;;
    ci) presets+=(ci-qt5 ci-qt6) ;;
    asan) presets+=(asan-qt5 asan-qt6) ;;
    clang) presets+=(ci-clang-qt6) ;;
    windows) presets+=(windows-qt5 windows-qt6) ;;
    fuzz) presets+=(fuzz) ;;
    -*) echo "run-tests.sh: unknown option $arg" >&2; exit 2 ;;
    *) presets+=("$arg") ;;
    esac
done

# What the presets need: the Linux suite's packages, Clang with its
# sanitizer and libFuzzer runtimes (Debian's clang only recommends them;
# libclang-rt-dev names the default version's), or for Windows the
# toolchain, Wine and Qt for Windows, which come without the Linux suite's
# packages.
linux_deps=0 clang_deps=0 windows_qts=()
for preset in "${presets[@]}"; do
    case "$preset" in
    windows-qt5) windows_qts+=(qt5) ;;
    windows-qt6) windows_qts+=(qt6) ;;
    *clang* | fuzz) linux_deps=1 clang_deps=1 ;;
    *) linux_deps=1 ;;
    esac
done
if [ "$clang_deps" -eq 1 ]; then
    scripts/install-deps.sh clang libclang-rt-dev
elif [ "$linux_deps" -eq 1 ]; then
    scripts/install-deps.sh
fi
if [ ${#windows_qts[@]} -gt 0 ]; then
    scripts/build-windows-qt.sh "${windows_qts[@]}"
fi

cores=$(nproc)
user_jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-} user_tests=${CTEST_PARALLEL_LEVEL:-}
for preset in "${presets[@]}"; do
    echo "=== $preset ==="
    started=$SECONDS
    configure=()
    velmoraui_use_ccache "$(velmoraui_toolchain "$preset")"
    case "$preset" in
    asan-*)
        # Sanitized compilers and tests take several times the memory of a
        # plain build: at most 8 at a time.
        jobs=$((cores < 8 ? cores : 8))
        tests=$jobs
        ;;
    windows-qt*)
        jobs=$cores
        # Each Wine program start costs seconds of mostly waiting: more
        # tests at once than cores.
        tests=$((cores * 2))
        # The Qt for Windows of this cache folder, wherever it is (the
        # presets name the default one).
        if [ "$preset" = windows-qt5 ]; then
            qt=$velmoraui_windows_qt_dir/qt5-i686 triplet=i686-w64-mingw32
        else
            qt=$velmoraui_windows_qt_dir/qt6-x86_64 triplet=x86_64-w64-mingw32
        fi
        configure=(-DVELMORAUI_WINDOWS_QT_PREFIX="$qt"
            -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/cmake/windows/wine-run.sh;$triplet;$qt")
        if velmoraui_cache_writable; then
            export WINEPREFIX=$velmoraui_cache_dir/wine
        fi
        ;;
    *)
        jobs=$cores
        tests=$cores
        ;;
    esac
    export CMAKE_BUILD_PARALLEL_LEVEL=${user_jobs:-$jobs} CTEST_PARALLEL_LEVEL=${user_tests:-$tests}
    # The presets say how each build is configured, built and tested; this
    # only picks them and how many jobs run at once.
    cmake --preset "$preset" ${configure[@]+"${configure[@]}"}
    cmake --build --preset "$preset"
    if [ "$build_only" -eq 0 ] && [ "$preset" != fuzz ]; then
        ctest --preset "$preset"
    fi
    # Qt 6's install check puts a Qt 5 build beside its own: this one, just
    # built, rather than one more of its own.
    if [ "$preset" = ci-qt5 ]; then
        export VELMORAUI_INSTALL_CHECK_QT5_BUILD=$PWD/build/ci-qt5
    fi
    echo "=== $preset: $((SECONDS - started)) s ==="
done
