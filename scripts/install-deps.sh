#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Installs the Debian packages that building, testing and running VelmoraUI
# need, for both Qt 5 and Qt 6, on Debian 12 (bookworm) and Debian 13
# (trixie). As root it runs apt-get itself; otherwise it prints the one
# command to run and fails. Extra package names given as arguments are
# installed too (CI uses this for its own tools).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    # The compiler cache every preset compiles through (cmake/ccache-launcher.sh).
    ccache
    qtbase5-dev qttools5-dev qttools5-dev-tools
    qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools designer-qt6
    libgl-dev
    # libcrypto's digests for the client's checksums (optional to the build).
    libssl-dev
    fonts-dejavu-core xvfb xauth
    # The screen reader's test: a session bus (dbus-run-session) and an
    # AT-SPI bus on it (at-spi-bus-launcher).
    dbus-daemon at-spi2-core
    valgrind
    doxygen qhelpgenerator-qt5 qt6-documentation-tools
    # The download benchmark's yardsticks (benchmarks/downloadbench).
    curl aria2
    # The client as a desktop application: its manual page is written from
    # --help, and its desktop entry and AppStream file are validated.
    help2man desktop-file-utils appstream
    # Qt's own texts in the user's language (qtbase_*.qm), beside the
    # client's translations: the dialogs' buttons, the command line's
    # "Usage:".
    qttranslations5-l10n qt6-translations-l10n
    # The PyQt bindings: sip-build with PyQt-builder, PyQt's .sip files, its
    # form compilers, and the Python headers the module compiles against.
    python3-dev sip-tools python3-pyqtbuild
    python3-pyqt5 pyqt5-dev pyqt5-dev-tools
    python3-pyqt6 pyqt6-dev pyqt6-dev-tools
)

# Where the releases differ. Debian 13 folds the Qt 6 OpenGL headers (which
# Qt 6's Designer package needs) into qt6-base-dev; naming the old package
# there would only name a virtual one that is never "installed".
release=""
if [ -r /etc/os-release ]; then
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
fi
case "$release" in
bookworm) packages+=(libqt6opengl6-dev) ;;
trixie) ;;
*) echo "install-deps.sh: Debian ${release:-(unknown release)} is untested; trying the Debian 13 package names" >&2 ;;
esac

packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
else
    echo "These Debian packages are missing. Install them with:" >&2
    echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
fi
