#!/usr/bin/env bash
# Takes the README's screenshots of the program at work under Xvfb with a Japanese font: Qt's file
# dialog, the check that stops a transfer, the comparison of a device with a settings file, a
# write that fails after the device's settings were kept, and the list of those settings (against
# the device simulator), the settings sheet of the README's example site as a picture of its first
# page and in the print preview.
#   bash scripts/screenshots.sh [BUILD_BIN]     (default: build/bin, built if missing)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" xvfb xauth imagemagick openbox x11-utils xdotool
bin=${1:-$root/build/bin}
[ -x "$bin/cv7f" ] || bash "$root/scripts/build.sh" build

work=$(mktemp -d)
sim_pid=""
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
mkdir "$work/prog" "$work/files"
cp -r "$bin"/. "$work/prog/"
link="$work/ttyCV7F"

# The program reads UTF-8 files as well as code page 932 ones.
cat > "$work/prog/cv7f.CFG" <<CFG
[CV7設定]
COM自動=False
COMポート=1
[ポート割当]
COM1=$link
CFG
printf '%s\r\n' '[設定]' 'Corvane の機種=6' '通報種別1=1' '電話番号1=0312345678' 'センター番号1=D9' \
    '通報種別2=2' '電話番号2=0451112222' 'センター番号2=D9' > "$work/files/本社.INI"
printf '%s\r\n' '[設定]' 'Corvane の機種=6' '通報種別1=1' '電話番号1=0312345678' 'センター番号1=D9' \
    '通報種別2=2' '電話番号2=0459998888' 'センター番号2=D9' '停電通報=True' > "$work/files/支店.INI"
printf '%s\r\n' '[設定]' 'Corvane の機種=6' '通報種別1=1' '電話番号1=0312345678' 'センター番号1=D9' \
    '入力判定時間1=150' '定期通報=True' '定期通報時間=0' > "$work/files/入力ミス.INI"
# The README's example site, whose settings sheet the README shows.
printf '%s\r\n' '[設定]' 'Corvane の機種=6' '通報種別1=1' '電話番号1=0312345678' > "$work/files/site.ini"
"$work/prog/cv7f-tool" sheet "$work/files/site.ini" -o "$work/site.pdf"
pdftoppm -r 80 -f 1 -l 1 -png -singlefile "$work/site.pdf" "$root/docs/settings-sheet"

# The device holds the head office's settings.
mkfifo "$work/sim-in"
"$work/prog/cv7f-sim" --auto-on --link "$link" < "$work/sim-in" > "$work/sim.log" 2>&1 &
sim_pid=$!
exec 3> "$work/sim-in"
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
"$work/prog/cv7f-tool" send "$work/files/本社.INI" --port 1 > /dev/null

export HOME="$work" LC_ALL=C.UTF-8 PROG="$work/prog" FILES="$work/files" DOCS="$root/docs"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    set -euo pipefail
    openbox >/dev/null 2>&1 &
    sleep 1
    shoot() {  # window-title pattern, output file ("-": only wait for the window)
        local id=""
        for _ in $(seq 50); do
            id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1) && [ -n "$id" ] && break
            sleep 0.2
        done
        [ -n "$id" ] || { echo "no window \"$1\"" >&2; exit 1; }
        sleep 1
        [ "$2" = - ] || import -frame -window "$id" "$2"
    }

    cd "$FILES"
    # The file dialog, in Japanese.
    "$PROG/cv7f" &
    app=$!
    shoot "Corvane 7F" -
    xdotool key ctrl+o
    shoot "ﾌｧｲﾙを開く" "$DOCS/file-dialog.png"
    xdotool key Escape
    sleep 0.5
    kill $app; wait $app 2>/dev/null || true

    # The check before a transfer, on a file with values the device must not get.
    "$PROG/cv7f" "$FILES/入力ミス.INI" &
    app=$!
    shoot "入力ミス" -
    xdotool key alt+r
    shoot "設定エラー" "$DOCS/validation-box.png"
    xdotool key Return
    sleep 0.5
    kill $app; wait $app 2>/dev/null || true

    # The branch office file compared with the device, which holds the head office settings.
    "$PROG/cv7f" "$FILES/支店.INI" &
    app=$!
    shoot "支店" -
    xdotool key alt+f c
    shoot "本体の設定と比較" -
    xdotool key Return
    sleep 4
    xdotool key Return
    sleep 1
    xdotool key Return
    shoot "本体の設定と比較" "$DOCS/compare-window.png"
    kill $app; wait $app 2>/dev/null || true

    # The branch office settings sent over the head office ones, and the first block does not
    # verify: the box names where the head office settings were kept.
    echo "fault verify-mismatch" >&3
    "$PROG/cv7f" "$FILES/支店.INI" &
    app=$!
    shoot "支店" -
    xdotool key alt+r
    shoot "設定内容の転送" -
    xdotool key Return
    sleep 4
    shoot "設定内容の転送" "$DOCS/write-failed-backup.png"
    xdotool key Return
    sleep 0.5
    kill $app; wait $app 2>/dev/null || true

    # The list of the device'"'"'s previous settings.
    "$PROG/cv7f" &
    app=$!
    shoot "Corvane 7F" -
    xdotool key alt+f b
    shoot "本体の以前の設定" "$DOCS/device-backups.png"
    kill $app; wait $app 2>/dev/null || true

    # The settings sheet of the example site in the print preview.
    "$PROG/cv7f" "$FILES/site.ini" &
    app=$!
    shoot "site.ini" -
    xdotool key ctrl+p
    shoot "印刷プレビュー" "$DOCS/print-preview.png"
    kill $app; wait $app 2>/dev/null || true
'
echo "quit" >&3
exec 3>&-
ls -l "$root"/docs/file-dialog.png "$root"/docs/validation-box.png "$root"/docs/compare-window.png \
    "$root"/docs/write-failed-backup.png "$root"/docs/device-backups.png "$root"/docs/settings-sheet.png \
    "$root"/docs/print-preview.png
