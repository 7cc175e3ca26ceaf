#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# A throw-away Debian system in a folder, to prove that a fresh machine needs
# nothing but the project's own scripts. Needs root and Debian's mmdebstrap.
#
#   scripts/debian-root.sh create SUITE DIR [PACKAGE,...]
#       a minimal root (minbase) of SUITE (e.g. trixie) with git and CA
#       certificates, plus the packages named; unpacked from the base
#       tarball in the cache folder (scripts/caches.sh) when one made in the
#       last 7 days is there, else bootstrapped (and the tarball kept)
#   scripts/debian-root.sh run DIR COMMAND [ARG...]
#       runs COMMAND inside DIR as root, with /proc, /dev, /dev/pts and
#       /dev/shm mounted for the command's lifetime, and the caches: the
#       compiler caches as the root's /var/cache/velmoraui/ccache (the
#       scripts there pick <suite>-gcc and so on) and the suite's apt
#       archive as its /var/cache/apt/archives; they are unmounted again
#       however the command ends
#   scripts/debian-root.sh remove DIR
#       unmounts whatever is still mounted below DIR and deletes it
set -euo pipefail
. "$(dirname "$0")/caches.sh"

die() {
    echo "debian-root.sh: $*" >&2
    exit 2
}

[ "$(id -u)" -eq 0 ] || die "must run as root (chroot and mount need it)"

# Mount points below DIR, deepest first, so that nested mounts go first.
mounts_below() {
    local dir
    dir=$(realpath -m "$1")
    awk -v d="$dir" '$2 == d || index($2, d "/") == 1 { print $2 }' /proc/self/mounts | sort -r
}

unmount_all() {
    local dir=$1 point
    for point in $(mounts_below "$dir"); do
        umount "$point" 2>/dev/null || umount -l "$point"
    done
}

create() {
    local suite=$1 dir=$2 extra=${3:-}
    command -v mmdebstrap >/dev/null || die "mmdebstrap is missing (apt-get install mmdebstrap)"
    [ ! -e "$dir" ] || [ -z "$(ls -A "$dir")" ] || die "$dir exists and is not empty"
    local include=git,ca-certificates
    [ -z "$extra" ] || include="$include,$extra"
    local mirror=http://deb.debian.org/debian
    if velmoraui_cache_writable; then
        local key tarball
        key=$(echo "minbase $include $mirror" | sha256sum | cut -c1-12)
        tarball=$velmoraui_cache_dir/debian-root/$suite-base-$key.tar
        mkdir -p "$(dirname "$tarball")"
        (
            # One bootstrap at a time; a second run waits and unpacks it.
            flock 9
            # A week old at most, so that the root stays near what a fresh
            # installation gets; apt-get update inside brings the rest.
            if [ -z "$(find "$tarball" -mtime -7 2>/dev/null)" ]; then
                mmdebstrap --variant=minbase --include="$include" --quiet --format=tar \
                    "$suite" "$tarball.new" "$mirror"
                mv "$tarball.new" "$tarball"
            fi
        ) 9>"$tarball.lock"
        mkdir -p "$dir"
        tar -xf "$tarball" -C "$dir" --numeric-owner
    else
        mmdebstrap --variant=minbase --include="$include" --quiet \
            "$suite" "$dir" "$mirror"
    fi
    # Name resolution for apt inside the root.
    cp -L /etc/resolv.conf "$dir/etc/resolv.conf"
}

run() {
    local dir=$1
    shift
    [ -x "$dir/bin/sh" ] || die "$dir holds no Debian root"
    trap 'unmount_all "$dir"' EXIT
    mount -t proc proc "$dir/proc"
    mount --bind /dev "$dir/dev"
    mount --bind /dev/pts "$dir/dev/pts"
    mount -t tmpfs -o mode=1777 tmpfs "$dir/dev/shm"
    if velmoraui_cache_writable; then
        local suite
        suite=$(. "$dir/etc/os-release" && echo "${VERSION_CODENAME:-unknown}")
        mkdir -p "$velmoraui_cache_dir/ccache" "$velmoraui_cache_dir/debian-root/$suite-apt" \
            "$dir/var/cache/velmoraui/ccache" "$dir/var/cache/apt/archives"
        mount --bind "$velmoraui_cache_dir/ccache" "$dir/var/cache/velmoraui/ccache"
        mount --bind "$velmoraui_cache_dir/debian-root/$suite-apt" "$dir/var/cache/apt/archives"
        # Debian's images delete what apt downloads; here it is kept.
        rm -f "$dir/etc/apt/apt.conf.d/docker-clean"
    fi
    # A clean environment: what a new user's root shell would have, and no
    # display, so that nothing reaches the host's X server or session bus.
    local status=0
    env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        ${CI:+CI="$CI"} \
        chroot "$dir" "$@" || status=$?
    unmount_all "$dir"
    trap - EXIT
    return "$status"
}

remove() {
    local dir=$1
    [ -e "$dir" ] || return 0
    unmount_all "$dir"
    # Refuse to delete a tree that is still mounted, rather than reach into
    # the host's /dev or /proc through it.
    [ -z "$(mounts_below "$dir")" ] || die "$dir still has mounts; not removing it"
    rm -rf --one-file-system "$dir"
}

[ $# -ge 2 ] || die "usage: $0 create SUITE DIR [PKG,...] | run DIR CMD... | remove DIR"
command=$1
shift
case "$command" in
create) create "$@" ;;
run) run "$@" ;;
remove) remove "$@" ;;
*) die "unknown command $command" ;;
esac
