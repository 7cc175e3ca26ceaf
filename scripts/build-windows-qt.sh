#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Prepares this Debian machine for the Windows builds (presets windows-qt5 and
# windows-qt6): installs MinGW-w64 and Wine from Debian, and cross-builds
# Qt's base module for Windows from Debian's own Qt sources, once:
#
#   Qt 5.15 for 32-bit Windows (i686-w64-mingw32)
#   Qt 6    for 64-bit Windows (x86_64-w64-mingw32), with Debian's Qt 6 as
#           the host Qt whose moc, rcc and uic the cross build runs
#
# Usage: scripts/build-windows-qt.sh [--jobs N] [--cached | --packages-only]
#                                    [qt5] [qt6]   (default: both)
#
# --cached builds and installs nothing: it exits 0 when every Qt asked for
# is in the cache for this recipe and 1 when one would be built (CI's plan
# reads it). --packages-only installs the packages and stops.
#
# Each Qt goes to windows-qt/ in the cache folder (scripts/caches.sh:
# ${VELMORAUI_CACHE_DIR:-/var/cache/velmoraui}, or VELMORAUI_WINDOWS_QT_CACHE
# for this cache alone) under a name made of everything the result
# depends on: the Qt source package version, the MinGW compiler version, the
# configure options and the Debian release. qmake and the .pc files keep
# their absolute prefix, so the folder is the prefix and never moves; a
# present folder is reused as it is, and old ones stay (other checkouts on the
# same machine may still use them). The presets reach it through a fixed
# link, qt5-i686 or qt6-x86_64, which this script points at the folder that
# fits this machine.
#
# Must run as root (apt-get; the cache lives under /var/cache), but for
# --cached.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
. scripts/caches.sh

cache=$velmoraui_windows_qt_dir
jobs=$(nproc)
mode=build
wanted=()
while [ $# -gt 0 ]; do
    case "$1" in
    --jobs) jobs=$2; shift 2 ;;
    --cached) mode=cached; shift ;;
    --packages-only) mode=packages; shift ;;
    qt5|qt6) wanted+=("$1"); shift ;;
    *) echo "usage: $0 [--jobs N] [--cached | --packages-only] [qt5] [qt6]" >&2; exit 2 ;;
    esac
done
[ ${#wanted[@]} -gt 0 ] || wanted=(qt5 qt6)

log() { echo "build-windows-qt: $*"; }

# --- Toolchain, Wine, the host Qt and the source packages ---------------------

release=$(. /etc/os-release && echo "${VERSION_CODENAME:-unknown}")
# Installs what the builds need and puts the compilers where Qt's build
# looks for them.
prepare() {
    need_update=0
    # Qt's sources come from the same archive as the binary packages.
    if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -q '^Sources$'; then
        cat > /etc/apt/sources.list.d/velmoraui-deb-src.sources <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $release $release-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
        need_update=1
    fi
    # 32-bit Windows programs need Wine's 32-bit half, an i386 package.
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
        need_update=1
    fi
    # The -posix compilers: Qt's threads need the C++ standard library's.
    packages=(
        mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
        wine wine64 wine32:i386
        dpkg-dev xz-utils cmake ninja-build perl python3 make g++ pkg-config
        qt6-base-dev qt6-base-dev-tools qttools5-dev qt6-tools-dev
        fonts-dejavu-core
    )
    missing=()
    for p in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q
        if [ ${#missing[@]} -gt 0 ]; then
            log "installing ${missing[*]}"
            apt-get install -y -q --no-install-recommends "${missing[@]}"
        fi
    fi

    # The compilers as Qt's build expects them, <triplet>-g++ and so on, but the
    # -posix variants whatever Debian's alternatives say.
    tools=$cache/mingw-posix-bin
    mkdir -p "$tools"
    for triplet in i686-w64-mingw32 x86_64-w64-mingw32; do
        for tool in gcc g++ gcc-ar gcc-nm gcc-ranlib; do
            ln -sfn "/usr/bin/$triplet-$tool-posix" "$tools/$triplet-$tool"
        done
    done
    export PATH="$tools:$PATH"

    # Qt 6's build reads VelmoraUI's toolchain file. It is given from a copy in
    # the cache, so that the configure options (and so the cache key) do not
    # depend on where this checkout is: every checkout shares the one Qt.
    mkdir -p "$cache/toolchains"
    cp "$source_dir"/cmake/toolchains/*.cmake "$cache/toolchains/"
}

if [ "$mode" = cached ]; then
    # The compilers' names only, to read their version; nothing in the cache
    # is touched.
    tools=$(mktemp -d)
    trap 'rm -rf "$tools"' EXIT
    for triplet in i686-w64-mingw32 x86_64-w64-mingw32; do
        ln -s "/usr/bin/$triplet-g++-posix" "$tools/$triplet-g++"
    done
    export PATH="$tools:$PATH"
else
    prepare
    [ "$mode" = build ] || exit 0
fi

# --- One Qt --------------------------------------------------------------------

# build_qt <name> <link> <source package> <triplet> <configure options...>
build_qt() {
    local name=$1 link=$2 package=$3 triplet=$4
    shift 4
    local options=("$@")
    local qt_version mingw_version key prefix
    qt_version=$(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -V | tail -n1)
    mingw_version=$("$triplet-g++" -dumpfullversion)-$(dpkg-query -W -f='${Version}' "g++-mingw-w64-$(echo "${triplet%%-*}" | tr _ -)-posix" | tr '~:+' '---')
    # The recipe is part of the key as well: these lines, and the toolchain
    # files that Qt 6's build reads.
    key=$(printf '%s\n' "$package $qt_version" "$mingw_version" "$release" "${options[@]}" \
          "$(sed -n '/^build_qt()/,/^}/p' "$0")" "$(cat "$source_dir"/cmake/toolchains/*.cmake)" \
          | sha256sum | cut -c1-12)
    prefix=$cache/$name-${qt_version//[^0-9A-Za-z.]/_}-gcc$mingw_version-$release-$key
    if [ -f "$prefix/.complete" ]; then
        log "$name: cached in $prefix"
    else
        log "$name: building Qt $qt_version for $triplet into $prefix"
        local work=$cache/work-$name-$key
        rm -rf "$work" "$prefix"
        mkdir -p "$work"
        local t0=$SECONDS
        # The sources as Debian builds them, its patches applied; _apt cannot
        # write into root's folders, hence no sandbox.
        (cd "$work" && apt-get source -q -o APT::Sandbox::User=root "$package=$qt_version" >/dev/null)
        local src
        src=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n1)
        # Debian's tarball lacks Wintab (its licence forbids changes), which
        # the windows platform plugin's tablet support is built on. Leaving
        # out the tabletevent feature instead would drop
        # QWidget::tabletEvent() and QWindow::tabletEvent(), and with them a
        # slot of every widget's vtable: a DLL built against such a Qt calls
        # the wrong virtual functions in a standard one. So the feature
        # stays, and only the plugin goes without tablet input.
        local plugin=$src/src/plugins/platforms/windows
        sed -i 's/QT_CONFIG(tabletevent)/0/' "$plugin"/*.cpp "$plugin"/*.h
        if [ "$name" = qt5 ]; then
            sed -i 's/^qtConfig(tabletevent) {/velmoraui_wintab {/' "$plugin/windows.pri"
        else
            sed -i 's/CONDITION QT_FEATURE_tabletevent$/CONDITION OFF/' "$plugin/CMakeLists.txt"
        fi
        if grep -rn --exclude='qwindowstabletsupport.*' tabletevent "$plugin" >&2; then
            log "$name: the windows platform plugin still builds its Wintab support (above)"
            exit 1
        fi
        mkdir -p "$work/build"
        local t1=$SECONDS
        if [ "$name" = qt5 ]; then
            # MAKEFLAGS reaches the make that bootstraps qmake, the better
            # part of configure's time; its tests run one after the other.
            (cd "$work/build" && MAKEFLAGS=-j"$jobs" "$src/configure" -prefix "$prefix" "${options[@]}") \
                > "$work/configure.log" 2>&1 \
                || { tail -n 60 "$work/configure.log"; exit 1; }
            local t2=$SECONDS
            make -C "$work/build" -j"$jobs" > "$work/build.log" 2>&1 || { tail -n 60 "$work/build.log"; exit 1; }
            make -C "$work/build" install > "$work/install.log" 2>&1 || { tail -n 60 "$work/install.log"; exit 1; }
        else
            cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" \
                > "$work/configure.log" 2>&1 || { tail -n 60 "$work/configure.log"; exit 1; }
            local t2=$SECONDS
            cmake --build "$work/build" --parallel "$jobs" > "$work/build.log" 2>&1 \
                || { tail -n 60 "$work/build.log"; exit 1; }
            cmake --install "$work/build" > "$work/install.log" 2>&1 || { tail -n 60 "$work/install.log"; exit 1; }
        fi
        local t3=$SECONDS
        cp "$work"/*.log "$prefix/" 2>/dev/null || true
        rm -rf "$work"
        log "$name: source $((t1 - t0)) s, configure $((t2 - t1)) s, build and install $((t3 - t2)) s on $jobs jobs"
        touch "$prefix/.complete"
    fi
    add_uiplugin "${name#qt}" "$prefix"
    ln -sfn "$prefix" "$cache/$link"
}

# Designer's plugin interface (QtUiPlugin) is header-only, but its module is
# part of Qt's tools, whose source is not in the archive. Debian's own copy of
# the headers (qttools5-dev, qt6-tools-dev; the same Qt release) goes into the
# cross Qt with a CMake package that makes Qt::UiPlugin of it. Redone on every
# run, so that it follows the installed headers.
add_uiplugin() {
    local major=$1 prefix=$2
    local headers=/usr/include/x86_64-linux-gnu/qt$major/QtUiPlugin
    local config=$prefix/lib/cmake/Qt${major}UiPlugin
    rm -rf "$prefix/include/QtUiPlugin" "$config"
    cp -r "$headers" "$prefix/include/QtUiPlugin"
    mkdir -p "$config"
    cp /usr/lib/x86_64-linux-gnu/cmake/Qt${major}UiPlugin/Qt${major}UiPluginConfigVersion*.cmake "$config/"
    cat > "$config/Qt${major}UiPluginConfig.cmake" <<EOF
# Written by VelmoraUI's scripts/build-windows-qt.sh: Designer's plugin
# interface, headers only, for this Qt for Windows.
get_filename_component(_qt_uiplugin_prefix "\${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET Qt${major}::Widgets)
    find_package(Qt${major}Widgets REQUIRED PATHS "\${CMAKE_CURRENT_LIST_DIR}/.." NO_DEFAULT_PATH)
endif()
if(NOT TARGET Qt${major}::UiPlugin)
    add_library(Qt${major}::UiPlugin INTERFACE IMPORTED)
    set_target_properties(Qt${major}::UiPlugin PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "\${_qt_uiplugin_prefix}/include;\${_qt_uiplugin_prefix}/include/QtUiPlugin"
        INTERFACE_LINK_LIBRARIES Qt${major}::Widgets)
endif()
if(NOT TARGET Qt::UiPlugin)
    add_library(Qt::UiPlugin INTERFACE IMPORTED)
    set_target_properties(Qt::UiPlugin PROPERTIES INTERFACE_LINK_LIBRARIES Qt${major}::UiPlugin)
endif()
set(Qt${major}UiPlugin_FOUND TRUE)
unset(_qt_uiplugin_prefix)
EOF
}

# Optimized less than a release Qt (-O1, not -O2 and -O3 for Core and Gui):
# this Qt only runs VelmoraUI's tests under Wine and never ships, and it
# compiles in a sixth less time.
optimize_5=(
    QMAKE_CFLAGS_OPTIMIZE=-O1 QMAKE_CFLAGS_OPTIMIZE_FULL=-O1
    QMAKE_CFLAGS_RELEASE=-O1 QMAKE_CXXFLAGS_RELEASE=-O1
)
optimize_6=(
    -DQT_USE_DEFAULT_CMAKE_OPTIMIZATION_FLAGS=ON
    "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG"
)

# Only what the Windows builds link: Core, Gui, Widgets and Test, the windows,
# offscreen and minimal platform plugins and the Vista style, with Qt's own
# copies of the PNG, font and regular expression libraries. The other modules
# (Network, Sql, Xml, Concurrent, PrintSupport) and the image plugins are a
# quarter of the files to compile, minutes on a CI machine with two cores,
# for nothing VelmoraUI uses; the archives carry VelmoraUI alone, so an
# application still brings its own, whole Qt. Widgets that nothing built for
# Windows here uses go as well (graphics view and with it graphics effects,
# style sheets, the date, MDI, wizard, dial, LCD, font, colour and key
# sequence widgets and dialogs, the undo framework, the ODF writer): a tenth
# of what is left to compile. Every feature that declares a virtual function
# of a public class stays, so that VelmoraUI's classes have the vtables they
# have in a standard Qt.
common_features_5=(
    -opensource -confirm-license -shared -release
    -nomake examples -nomake tests
    -no-opengl -no-dbus -no-icu -no-openssl
    -no-feature-network -no-feature-sql -no-feature-xml -no-feature-concurrent
    -no-feature-printer -no-feature-direct2d -no-feature-tuiotouch
    -no-feature-graphicsview -no-feature-style-stylesheet
    -no-feature-calendarwidget -no-feature-datetimeedit -no-feature-mdiarea
    -no-feature-wizard -no-feature-dial -no-feature-lcdnumber
    -no-feature-fontcombobox -no-feature-fontdialog -no-feature-colordialog
    -no-feature-keysequenceedit -no-feature-undocommand -no-feature-undostack
    -no-feature-undogroup -no-feature-undoview -no-feature-textodfwriter
    -no-gif -no-ico -no-libjpeg
    -qt-zlib -qt-libpng -qt-pcre -qt-freetype -qt-harfbuzz
    "${optimize_5[@]}"
)

# build_one qt5|qt6
build_one() {
    case "$1" in
    qt5)
        build_qt qt5 qt5-i686 qtbase-opensource-src i686-w64-mingw32 \
            -xplatform win32-g++ -device-option CROSS_COMPILE=i686-w64-mingw32- \
            "${common_features_5[@]}"
        ;;
    qt6)
        # Qt 6 configures with CMake, with the same toolchain file as
        # VelmoraUI itself; the host Qt is Debian's, of the same version.
        # OpenGL stays (Windows' own opengl32): 6.4's windows platform
        # plugin does not compile without it. Direct2D stays too: 6.4 builds
        # its DirectWrite font database, which the platform plugin links,
        # only along with it. Direct2D 1.1 goes: it only adds the direct2d
        # platform plugin, a second build of the windows one.
        build_qt qt6 qt6-x86_64 qt6-base x86_64-w64-mingw32 \
            -DCMAKE_TOOLCHAIN_FILE="$cache/toolchains/x86_64-w64-mingw32.cmake" \
            -DVELMORAUI_WINDOWS_QT_PREFIX= \
            -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
            -DCMAKE_BUILD_TYPE=Release "${optimize_6[@]}" -DBUILD_SHARED_LIBS=ON \
            -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
            -DFEATURE_dbus=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF \
            -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF \
            -DFEATURE_printsupport=OFF -DFEATURE_tuiotouch=OFF \
            -DFEATURE_gif=OFF -DFEATURE_ico=OFF -DFEATURE_jpeg=OFF -DFEATURE_direct2d1_1=OFF \
            -DFEATURE_graphicsview=OFF -DFEATURE_style_stylesheet=OFF \
            -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_mdiarea=OFF \
            -DFEATURE_wizard=OFF -DFEATURE_dial=OFF -DFEATURE_lcdnumber=OFF \
            -DFEATURE_fontcombobox=OFF -DFEATURE_fontdialog=OFF -DFEATURE_colordialog=OFF \
            -DFEATURE_keysequenceedit=OFF -DFEATURE_undocommand=OFF -DFEATURE_undostack=OFF \
            -DFEATURE_undogroup=OFF -DFEATURE_undoview=OFF -DFEATURE_textodfwriter=OFF \
            -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF \
            -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
        ;;
    esac
}

for qt in "${wanted[@]}"; do
    if [ "$mode" = cached ]; then
        # build_qt itself reads the key, exactly as a build would, and says
        # first whether the Qt is cached or would be built: that word ends
        # it, before anything is removed or made.
        (
            log() { case "$*" in *": cached in "*) exit 0 ;; *) exit 1 ;; esac; }
            build_one "$qt"
        ) 2>/dev/null || exit 1
        continue
    fi
    # One build of each Qt at a time, also across checkouts; a second run
    # waits and then finds it made.
    exec 9>"$cache/$qt.lock"
    flock 9
    build_one "$qt"
done
