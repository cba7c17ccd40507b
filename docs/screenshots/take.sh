#!/usr/bin/env bash
# Takes docs/port-dialog.png, docs/port-assignment.png, docs/port-assignment-other.png and
# docs/port-assignment-list.png: the port windows drawn under Xvfb
# with the system's Japanese font, over two USB adapters made up for the picture; and
# docs/batch-window-running.png and docs/batch-window-done.png: the window that writes several
# devices at once, against four device simulators.
#   bash docs/screenshots/take.sh [BUILD_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
bash "$root/scripts/install-deps.sh" xvfb xauth
cmake --build "$build" --target port_windows batch_window
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/port_windows" "$root/docs"
xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/batch_window" "$root/docs"
echo "$root/docs/port-dialog.png $root/docs/port-assignment.png $root/docs/port-assignment-other.png $root/docs/port-assignment-list.png"
echo "$root/docs/batch-window-running.png $root/docs/batch-window-done.png"
