#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Installs the npm packages the tests drive the client with, as their lock
# files pin them: aria2's client library for the remote control's test
# (tests/downloader/rpc/npm). Nothing is fetched at test time; without these
# packages, or without node, that test is skipped and says why. Needs node
# and npm (Debian: scripts/install-deps.sh nodejs npm).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v npm >/dev/null || ! command -v node >/dev/null; then
    echo "install-npm-deps.sh: node and npm are needed (scripts/install-deps.sh nodejs npm)" >&2
    exit 1
fi
npm ci --prefix tests/downloader/rpc/npm --no-audit --no-fund
