#!/bin/sh
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Renders the README's pictures of the example client into docs/:
#   example.png       the example server's downloads, as scripts/run-example.sh
#                     shows them
#   downloading.png   real downloads from a slow local server
#   narrow.png        the window at 480 px, from the layout test
#   context-menu.png  a row's context menu, from the layout test
# and into apps/velmora-downloader/screenshots/, from the dialogs' test:
#   preferences.png   the Preferences dialog
#   add-urls.png      the Add URLs dialog with three URLs typed in
#   search.png        the search over the rows, from its test
# Headless (QT_QPA_PLATFORM=offscreen), under a scratch home so that no saved
# list or setting of the user's shows up. Needs a build of the qt6 preset
# (or BUILD_DIR=...).
set -eu

cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build/qt6}
CLIENT="$BUILD_DIR/apps/velmora-downloader/velmora-downloader"
EXAMPLE_SERVER="$BUILD_DIR/apps/velmora-downloader/tools/velmora-example-server"
LAYOUT_TEST="$BUILD_DIR/tests/downloader/tst_windowlayout"
DIALOGS_TEST="$BUILD_DIR/tests/downloader/tst_windowdialogs"
SEARCH_TEST="$BUILD_DIR/tests/downloader/tst_rowfilter"
for file in "$CLIENT" "$EXAMPLE_SERVER" "$LAYOUT_TEST" "$DIALOGS_TEST" "$SEARCH_TEST"; do
    if [ ! -x "$file" ]; then
        echo "client-screenshots.sh: $file is missing; build first (cmake --workflow --preset qt6)" >&2
        exit 1
    fi
done

scratch=$(mktemp -d)
server_pid=
owned_downloads=
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
    if [ -n "$owned_downloads" ]; then rm -rf /tmp/Downloads; fi
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

export QT_QPA_PLATFORM=offscreen
# The pictures are of the English client, whatever the desktop's language.
export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES LC_NUMERIC LC_TIME
export HOME=/home/user
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

mkdir -p "$scratch/example"
"$EXAMPLE_SERVER" "$CLIENT" --new-instance --output-dir "$scratch/example" \
    --screenshot docs/example.png >/dev/null 2>&1

# A server that sends its files slowly, at a different speed each, so that
# the rows show progress, rates and time left when the picture is taken.
/usr/bin/python3 - "$scratch/port" <<'EOF' &
import http.server, socketserver, sys, time

FILES = {  # name: (size in bytes, bytes per second; size None: not stated)
    "debian-12.4.0-amd64-netinst.iso": (100 << 20, 9 << 20),
    "qt-everywhere-src-6.4.2.tar.xz": (80 << 20, 3 << 20),
    "release-notes.pdf": (2 << 20, 40 << 20),
    "nightly-build.zip": (None, 1 << 20),
    "dataset-part-07.bin": (40 << 20, 4 << 20),
}

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def do_GET(self):
        name = self.path.lstrip("/")
        if name not in FILES:
            self.send_error(404, "Not Found")
            return
        size, rate = FILES[name]
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if size is not None:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        chunk = rate // 20
        sent = 0
        try:
            while size is None or sent < size:
                n = chunk if size is None else min(chunk, size - sent)
                self.wfile.write(b"\0" * n)
                sent += n
                time.sleep(0.05)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def log_message(self, *args):
        pass

class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

with Server(("127.0.0.1", 0), Handler) as server:
    with open(sys.argv[1], "w") as f:
        f.write(str(server.server_address[1]))
    server.serve_forever()
EOF
server_pid=$!
for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -s "$scratch/port" ] && break
    sleep 0.5
done
base="http://127.0.0.1:$(cat "$scratch/port")"
# The hint under the table names the folder: a short one reads better in
# the picture, when it is free to use.
downloads="$scratch/Downloads"
if mkdir /tmp/Downloads 2>/dev/null; then
    downloads=/tmp/Downloads
    owned_downloads=1
fi
mkdir -p "$downloads"
"$CLIENT" --output-dir "$downloads" --screenshot docs/downloading.png \
    "$base/debian-12.4.0-amd64-netinst.iso" "$base/qt-everywhere-src-6.4.2.tar.xz" \
    "$base/release-notes.pdf" "$base/nightly-build.zip" "$base/missing-file.zip" \
    "$base/dataset-part-07.bin" 2>/dev/null

# The layout test keeps its pictures where VELMORA_SCREENSHOT_DIR says.
mkdir -p "$scratch/layout"
VELMORA_SCREENSHOT_DIR="$scratch/layout" QT_SCALE_FACTOR=1 "$LAYOUT_TEST" >/dev/null
cp "$scratch/layout/layout-480x300@1.png" docs/narrow.png
cp "$scratch/layout/context-menu@1.png" docs/context-menu.png

# So does the dialogs' test.
mkdir -p "$scratch/dialogs"
VELMORA_SCREENSHOT_DIR="$scratch/dialogs" QT_SCALE_FACTOR=1 "$DIALOGS_TEST" dialogsShowAllTheyHold >/dev/null
dialogs=apps/velmora-downloader/screenshots
mkdir -p "$dialogs"
cp "$scratch/dialogs/preferences.png" "$scratch/dialogs/add-urls.png" "$dialogs/"
# And the search's.
mkdir -p "$scratch/search"
VELMORA_SCREENSHOT_DIR="$scratch/search" QT_SCALE_FACTOR=1 "$SEARCH_TEST" typingFilters >/dev/null
cp "$scratch/search/search.png" "$dialogs/"

for picture in docs/example docs/downloading docs/narrow docs/context-menu \
    "$dialogs/preferences" "$dialogs/add-urls" "$dialogs/search"; do
    printf 'SPDX-FileCopyrightText: 2026 The VelmoraUI developers\nSPDX-License-Identifier: MIT\n' \
        > "$picture.png.license"
done
echo "docs/example.png docs/downloading.png docs/narrow.png docs/context-menu.png"
echo "$dialogs/preferences.png $dialogs/add-urls.png $dialogs/search.png"
