#!/usr/bin/env bash
# Takes docs/screenshots/windows/main-window.png, wizard-step1.png and wizard-done.png: cv7f.exe from the portable folder (bash scripts/windows.sh makes it) under Wine,
# on Xvfb, opening site.ini and writing it through the transfer wizard into the Linux build's
# device simulator, which Wine has as COM7.
#   bash docs/screenshots/windows/take.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
bash "$root/scripts/install-deps.sh" xvfb xdotool x11-utils imagemagick wine64
qt=$(bash "$root/scripts/windows-qt.sh" --cached | tail -n 1)
version=$(sed -n 's/^project(Corvane7Config VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
portable="$root/build-win/dist/cv7f-$version-windows-x64"
[ -d "$portable" ] || bash "$root/scripts/windows.sh"
cmake --build "$root/build" --target cv7f-sim

work=$(mktemp -d)
log="$work/wineserver.log"
source "$root/scripts/windows-wine.sh"
cp -r "$portable" "$work/app"
cp "$here/site.ini" "$work/site.ini"
# The wizard writes through COM7, chosen in the port dialog: "[CV7設定]", "COM自動=False",
# "COMポート=7" in code page 932.
printf '[CV7\x90\xdd\x92\xe8]\r\nCOM\x8e\xa9\x93\xae=False\r\nCOM\x83\x7c\x81\x5b\x83\x67=7\r\n' \
    >"$work/app/cv7f.CFG"

display=:$((90 + RANDOM % 100))
# Nothing started here keeps the prefix's lock (descriptor 9) once the script is gone.
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 9>&- &
xvfb=$!
export DISPLAY=$display
# The device switches itself on a moment after the port opens, and answers at the line's speed.
mkfifo "$work/control"
exec 8<>"$work/control"
"$root/build/bin/cv7f-sim" --link "$work/ttyCV7" --pace --power-on-delay 1500 <&8 >"$work/sim.out" 2>&1 9>&- &
sim=$!
cleanup() {
    kill "$sim" "$xvfb" 2>/dev/null || true
    rm -f "$WINEPREFIX/dosdevices/com7"
    "$wineserver" -k 2>/dev/null || true
    flock -u 9
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -e "$work/ttyCV7" ] && break; sleep 0.1; done
ln -sfn "$work/ttyCV7" "$WINEPREFIX/dosdevices/com7"

"$wine" "$work/app/cv7f.exe" "$(windows_path "$work/site.ini")" >"$work/cv7f.out" 2>&1 9>&- &
main=$(xdotool search --sync --name "site.ini - ")
sleep 2
import -window "$main" "$here/main-window.png"

xdotool windowactivate "$main" 2>/dev/null || true
xdotool key --window "$main" alt+r
wizard=$(xdotool search --sync --name "設定内容の転送")
sleep 1
import -window "$wizard" "$here/wizard-step1.png"
xdotool key --window "$wizard" Return
# Step 2 waits for the device, which comes on by itself and takes the settings in a few seconds.
for _ in $(seq 60); do
    iconv -f CP932 -t UTF-8 "$work/app/転送LOG.TXT" 2>/dev/null | grep -q "照合：正常" && break
    sleep 0.5
done
sleep 5
import -window "$wizard" "$here/wizard-done.png"
echo "$here/main-window.png $here/wizard-step1.png $here/wizard-done.png"
