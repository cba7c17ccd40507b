#!/usr/bin/env bash
# Takes docs/installed-program.png: the package unpacked into a temporary read-only tree, cv7f
# started from there by its desktop entry's command under Xvfb with a window manager, and the
# window captured with its frame.
#   bash packaging/screenshot.sh [PACKAGE.deb]     (without one, scripts/package.sh builds it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" xvfb xauth imagemagick openbox x11-utils
deb=${1:-$(bash "$root/scripts/package.sh")}
out="$root/docs/installed-program.png"

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/tree"
chmod -R a-w "$work/tree"
mkdir "$work/home"
exec_line=$(sed -n 's/^Exec=//p' "$work/tree/usr/share/applications/jp.corvane.cv7f.desktop")

export HOME="$work/home" PATH="$work/tree/usr/bin:$PATH" LC_ALL=C.UTF-8 EXEC_LINE="$exec_line" OUT="$out"
unset XDG_DATA_HOME QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    set -euo pipefail
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    # No file to open: the %f of the desktop entry stands for nothing, as when started from the menu.
    ${EXEC_LINE//%f/} &
    app=$!
    id=""
    for _ in $(seq 100); do
        id=$(xwininfo -root -tree | sed -n "s/^ *\(0x[0-9a-f]*\) \".*Corvane 7F.*/\1/p" | head -n 1)
        [ -n "$id" ] && break
        sleep 0.2
    done
    [ -n "$id" ] || { echo "no main window appeared" >&2; exit 1; }
    sleep 2
    import -frame -window "$id" "$OUT"
    kill "$app" "$wm"
'
echo "$out"
