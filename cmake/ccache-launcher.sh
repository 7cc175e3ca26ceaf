#!/bin/sh
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# The presets' compiler launcher: every compile goes through ccache where it
# is installed (scripts/install-deps.sh installs it; the scripts choose
# CCACHE_DIR per toolchain, see scripts/caches.sh), and straight to the
# compiler where it is not, so that the presets build on any machine.
if command -v ccache >/dev/null 2>&1; then
    exec ccache "$@"
fi
exec "$@"
