#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Installs the Qt 6 build into a scratch prefix, opens a form with the table in
# the real Qt Designer under Xvfb, and saves a screenshot to docs/designer.png:
# the widget box shows the "Velmora UI" group, the form shows the table.
# Needs xvfb-run and ImageMagick (import, convert).
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in xvfb-run import convert; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install xvfb imagemagick)" >&2; exit 1; }
done

. scripts/caches.sh
velmoraui_use_ccache gcc
cmake --preset qt6
cmake --build --preset qt6 --parallel "$(nproc)" --target VelmoraUI

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install build/qt6 --prefix "$scratch/prefix" >/dev/null
plugins=$(dirname "$(find "$scratch/prefix" -path '*/plugins/designer' -type d)")

# A settings file of its own: docked windows, no new-form dialog, and every
# built-in widget-box group closed so that "Velmora UI" is in view.
mkdir -p "$scratch/config/QtProject"
cat >"$scratch/config/QtProject/Designer.conf" <<'CONF'
[General]
UI\currentMode=2
newFormDialog\ShowOnStartup=false

[WidgetBox]
Closed%20categories=Layouts, Spacers, Buttons, Item Views (Model-Based), Item Widgets (Item-Based), Containers, Input Widgets, Display Widgets
CONF
sed -e 's/<width>400</<width>660</' -e 's/<height>300</<height>260</' \
    tests/designer/forms/downloadsform.ui >"$scratch/downloadsform.ui"

cat >"$scratch/shoot.sh" <<'SHOOT'
#!/usr/bin/env bash
/usr/lib/qt6/bin/designer "$1/downloadsform.ui" >"$1/designer.log" 2>&1 &
pid=$!
sleep 8
import -window root "$1/screen.png"
kill "$pid"
SHOOT
chmod +x "$scratch/shoot.sh"

# Designer sizes its main window to two thirds of the screen: a 2100x1350
# screen gives a 1400x900 window at the top left.
HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" QT_PLUGIN_PATH="$plugins" \
    xvfb-run -a -s "-screen 0 2100x1350x24" "$scratch/shoot.sh" "$scratch"
mkdir -p docs
convert "$scratch/screen.png" -crop 1400x900+0+0 +repage -colors 256 PNG8:docs/designer.png
echo "Wrote docs/designer.png"
