#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Installs the Debian packages in DEB_DIR with apt-get (which pulls their
# dependencies), and checks them as their users meet them, with no
# environment variable set to help: Qt Designer 6 and 5 load the plugin from
# Qt's own plugin folder, Python imports the table for PyQt6 and PyQt5, a
# CMake and a pkg-config client build against each Qt, both clients print
# their version and their help in German, and the desktop entries and
# AppStream files validate. Then
# purges the packages and fails if a file they had, or any other file they
# made, is left: the system's tree is listed before installing and after
# purging. Run as root on a system where the packages are not installed;
# scripts/test-fresh-debian.sh packages runs it in a fresh root.
#
#   tests/packaging/debian/check-installed.sh DEB_DIR WORK_DIR
set -euo pipefail
usage="usage: check-installed.sh DEB_DIR WORK_DIR"
debs=$(realpath "${1:?$usage}")
work=$(realpath -m "${2:?$usage}")
cd "$(dirname "$0")"
src=$PWD
rm -rf "$work"
mkdir -p "$work"

# Every path of the system but the kernel's, the scratch folders, apt's
# caches and logs, and this run's own.
tree() {
    find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
        -o -path /var/tmp -o -path /var/log -o -path /var/cache -o -path /var/lib/apt \
        -o -path /root -o -path "$work" -o -path "$src" \) -prune -o -print | sort
}
tree > "$work/tree-before"
echo "--- apt-get install $debs/*.deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$debs"/*.deb

packages=(
    libvelmoraui1 libvelmoraui-dev velmoraui-designer-plugin python3-velmoraui-pyqt6
    velmora-downloader
    libvelmoraui-qt5-1 libvelmoraui-qt5-dev velmoraui-qt5-designer-plugin
    python3-velmoraui-pyqt5 velmora-downloader-qt5
    python3-velmoraui
)
# Only what the packages themselves set up: no QT_PLUGIN_PATH, PYTHONPATH,
# LD_LIBRARY_PATH, PKG_CONFIG_PATH or CMAKE_PREFIX_PATH, and no display.
clean() {
    env -i HOME="$work/home" PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
mkdir -p "$work/home"
step() {
    echo "--- $*"
}

# Every file, link and folder of the packages, from dpkg's own lists.
dpkg -L "${packages[@]}" | sort -u > "$work/files-before"
echo "${#packages[@]} packages, $(wc -l < "$work/files-before") paths"

for qt in 6 5; do
    if [ "$qt" = 6 ]; then package=VelmoraUI pyqt=PyQt6; else package=VelmoraUI-qt5 pyqt=PyQt5; fi

    step "Qt $qt: a CMake client of find_package($package), and Designer's core"
    build=$work/cmake-qt$qt
    clean cmake -S "$src" -B "$build" -G Ninja -DVELMORAUI_PACKAGE=$package >/dev/null
    clean cmake --build "$build" >/dev/null
    clean "$build/install-check" -platform offscreen
    # Designer finds the plugin where Qt keeps its plugins, by itself.
    clean "$build/designer-check" -platform offscreen

    step "Qt $qt: a pkg-config client of $package"
    clean sh -c "c++ -std=c++17 -fPIC '$src/../install-check/pkgconfig.cpp' \
        \$(pkg-config --cflags --libs $package) -o '$work/pkgconfig-qt$qt'"
    clean "$work/pkgconfig-qt$qt" -platform offscreen

    step "$pyqt: from VelmoraUI.QtVelmora import MyQDownloadTable"
    # The program's PyQt decides which module VelmoraUI.QtVelmora gives.
    clean /usr/bin/python3 -c "
import sys
from $pyqt.QtWidgets import QApplication
from VelmoraUI.QtVelmora import MyQDownloadTable
import VelmoraUI.$pyqt.QtVelmora as module
assert MyQDownloadTable is module.MyQDownloadTable, MyQDownloadTable
app = QApplication(['check', '-platform', 'offscreen'])
table = MyQDownloadTable()
table.AddNewRow('a')
assert table.rowCount() == 1 and table.columnCount() == 6
print('$pyqt: the table from', module.__file__)
"
done
step "Python without a PyQt loaded: the PyQt6 module"
clean /usr/bin/python3 -c 'from VelmoraUI.QtVelmora import MyQDownloadTable; print(MyQDownloadTable)'

for program in velmora-downloader velmora-downloader-qt5; do
    step "$program --version"
    clean "$program" --version
    # The installed German translation, found beside the installed program.
    step "LANG=de_DE.UTF-8 $program --help"
    help=$(clean LANG=de_DE.UTF-8 "$program" --help)
    if ! grep -q 'Herunterzuladende URLs' <<< "$help"; then
        echo "$program --help is not German under LANG=de_DE.UTF-8" >&2
        exit 1
    fi
done

step "desktop entries and AppStream files"
for id in org.velmoraui.downloader org.velmoraui.downloader_qt5; do
    out=$(desktop-file-validate "/usr/share/applications/$id.desktop" 2>&1)
    if [ -n "$out" ]; then
        echo "$out" >&2
        exit 1
    fi
    appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml"
done

step "removing the packages"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "${packages[@]}" >/dev/null
left=()
while IFS= read -r path; do
    [ "$path" != "/." ] || continue
    # Folders that other packages share (/usr, /usr/lib, ...) stay.
    if [ -e "$path" ] || [ -L "$path" ]; then
        if [ -d "$path" ] && [ ! -L "$path" ] && dpkg -S "$path" >/dev/null 2>&1; then
            continue
        fi
        left+=("$path")
    fi
done < "$work/files-before"
if [ ${#left[@]} -gt 0 ]; then
    echo "left behind after removing the packages:" >&2
    printf '  %s\n' "${left[@]}" >&2
    exit 1
fi
# And nothing else that they made (byte-compiled Python, caches, ...).
tree > "$work/tree-after"
if ! diff -u "$work/tree-before" "$work/tree-after"; then
    echo "the system's tree differs after installing and purging the packages" >&2
    exit 1
fi
echo "--- all checks passed; nothing of the packages is left"
