#!/usr/bin/env bash
# Takes docs/port-dialog.png, docs/port-assignment.png, docs/port-assignment-other.png and
# docs/port-assignment-list.png: the port windows drawn under Xvfb
# with the system's Japanese font, over two USB adapters made up for the picture.
#   bash docs/screenshots/take.sh [BUILD_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
bash "$root/scripts/install-deps.sh" xvfb xauth
cmake --build "$build" --target port_windows
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/port_windows" "$root/docs"
echo "$root/docs/port-dialog.png $root/docs/port-assignment.png $root/docs/port-assignment-other.png $root/docs/port-assignment-list.png"
