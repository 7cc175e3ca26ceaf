# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Where every cache of the scripts and CI lives, sourced by them (not run).
# One folder holds them all, ${VELMORAUI_CACHE_DIR:-/var/cache/velmoraui}:
#
#   windows-qt/             Qt for Windows (scripts/build-windows-qt.sh);
#                           VELMORAUI_WINDOWS_QT_CACHE moves this one alone
#   ccache/<release>-<toolchain>/
#                           one compiler cache per toolchain: bookworm-gcc,
#                           bookworm-clang, bookworm-i686-w64-mingw32,
#                           bookworm-x86_64-w64-mingw32, and trixie-gcc and
#                           trixie-clang of the fresh Debian 13 root, into
#                           which the ccache folder is bind-mounted
#   debian-root/<suite>-base-<key>.tar
#                           the minimal root that scripts/debian-root.sh
#                           unpacks instead of bootstrapping it again
#   debian-root/<suite>-apt/
#                           the .deb files apt-get downloads inside such a
#                           root, bind-mounted as its /var/cache/apt/archives
#   wine/                   the Wine prefix of the Windows tests
#
# Moving the folder (VELMORAUI_CACHE_DIR=$(mktemp -d)) gives a cold machine
# without deleting anything. Where the folder cannot be written (a user who
# is not root), the builds use ccache's own default folder and Wine its own
# prefix.

velmoraui_cache_dir=${VELMORAUI_CACHE_DIR:-/var/cache/velmoraui}
velmoraui_windows_qt_dir=${VELMORAUI_WINDOWS_QT_CACHE:-$velmoraui_cache_dir/windows-qt}
velmoraui_release=$( (. /etc/os-release && echo "${VERSION_CODENAME:-unknown}") 2>/dev/null || echo unknown)

# True when the cache folder can be used by this user.
velmoraui_cache_writable() {
    mkdir -p "$velmoraui_cache_dir" 2>/dev/null && [ -w "$velmoraui_cache_dir" ]
}

# The toolchain a preset compiles with, as named in the ccache folder.
velmoraui_toolchain() {
    case "$1" in
    windows-qt5) echo i686-w64-mingw32 ;;
    windows-qt6) echo x86_64-w64-mingw32 ;;
    *clang* | fuzz) echo clang ;;
    *) echo gcc ;;
    esac
}

# velmoraui_use_ccache TOOLCHAIN: the compiler launcher of the presets
# (cmake/ccache-launcher.sh) then caches into that toolchain's folder.
# Paths below the checkout are hashed relative to it, so that a fresh clone
# elsewhere (as CI makes) finds what another checkout compiled.
velmoraui_use_ccache() {
    if velmoraui_cache_writable; then
        export CCACHE_DIR=$velmoraui_cache_dir/ccache/$velmoraui_release-$1
        mkdir -p "$CCACHE_DIR"
    fi
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-3G}
}
