#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# A throw-away Debian system in a folder, to prove that a fresh machine needs
# nothing but the project's own scripts. Needs root and Debian's mmdebstrap.
#
#   scripts/debian-root.sh create SUITE DIR [PACKAGE,...]
#       a minimal root (minbase) of SUITE (e.g. trixie) with git and CA
#       certificates, plus the packages named
#   scripts/debian-root.sh run DIR COMMAND [ARG...]
#       runs COMMAND inside DIR as root, with /proc, /dev, /dev/pts and
#       /dev/shm mounted for the command's lifetime; they are unmounted again
#       however the command ends
#   scripts/debian-root.sh remove DIR
#       unmounts whatever is still mounted below DIR and deletes it
set -euo pipefail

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
    mmdebstrap --variant=minbase --include="$include" --quiet \
        "$suite" "$dir" "http://deb.debian.org/debian"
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
