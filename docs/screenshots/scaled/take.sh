#!/usr/bin/env bash
# Takes the pictures of the program on a scaled and on a small screen, as a technician's laptop
# shows it: the main window (both pages), the window that writes several devices at once and the
# print preview, drawn by the build's cv7f under a window manager (Openbox) on Xvfb.
#   200 % on a 1920×1080 screen   -> docs/screenshots/scaled/200-*.png
#   100 % on a 1366×768 screen    -> docs/screenshots/scaled/100-*.png
#   bash docs/screenshots/scaled/take.sh [BUILD_FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${1:-$root/build}
bash "$root/scripts/install-deps.sh" xvfb xdotool x11-utils imagemagick openbox
cmake --build "$build" --target cv7f cv7f-tool cv7f-sim

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# Waits until a window whose name holds the text is mapped; its id.
wait_window() {
    local id=""
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 || true)
        [ -n "$id" ] && { sleep 1.5; echo "$id"; return 0; }
        sleep 0.2
    done
    echo "no window named $1" >&2
    return 1
}

shot() { import -window root "$here/$1.png"; echo "$here/$1.png"; }

take() {
    local size=$1 scale=$2 tag=$3
    local display=:$((150 + RANDOM % 100))
    Xvfb "$display" -screen 0 "${size}x24" >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=$display
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    openbox >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
    local home=$work/home-$tag
    mkdir -p "$home"
    # A program folder of its own: run from a build, the programs keep their preferences (the
    # port map among them) beside themselves, and the build's must stay as they are.
    local bin=$work/bin-$tag
    mkdir -p "$bin"
    cp "$build/bin/cv7f" "$build/bin/cv7f-tool" "$build/bin/DEFAULT.CFG" "$build/bin"/Step*.bmp "$bin/"
    cp "$root/docs/screenshots/windows/site.ini" "$home/site.ini"
    # Three devices for the batch window, on COM1 to COM3 of this user's port map.
    for n in 1 2 3; do
        "$build/bin/cv7f-sim" --link "$work/$tag-tty$n" --auto-on >/dev/null 2>&1 &
        pids+=($!)
    done
    for n in 1 2 3; do
        for _ in $(seq 50); do [ -e "$work/$tag-tty$n" ] && break; sleep 0.1; done
        HOME=$home "$bin/cv7f-tool" ports --assign "$n" "$work/$tag-tty$n" >/dev/null
    done
    HOME=$home LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
        "$bin/cv7f" "$home/site.ini" >/dev/null 2>&1 &
    local program=$!
    pids+=($program)
    local main
    main=$(wait_window "site.ini")
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    shot "$tag-main-destinations"
    xdotool key --window "$main" ctrl+Tab
    sleep 1
    shot "$tag-main-options"
    xdotool key --window "$main" ctrl+p
    wait_window "印刷プレビュー" >/dev/null || wait_window "プレビュー" >/dev/null
    shot "$tag-print-preview"
    xdotool key Escape
    sleep 1
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool key alt+f
    sleep 0.5
    xdotool key m
    wait_window "複数台" >/dev/null
    shot "$tag-batch-window"
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    kill "${pids[@]}" 2>/dev/null || true
    pids=()
}

take 1920x1080 2 200
take 1366x768 1 100
