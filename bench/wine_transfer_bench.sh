#!/usr/bin/env bash
# Runs wine_transfer_bench with Wine set up as for the Windows tests (bash scripts/windows.sh
# --test builds what it needs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
qt=$(bash "$root/scripts/windows-qt.sh" --cached | tail -n 1)
log=$(mktemp)
source "$root/scripts/windows-wine.sh"
cmake --build "$root/build" --target wine_transfer_bench >/dev/null
CV7F_WINE="$wine" CV7F_WINDOWS_BIN="$root/build-win/bin" "$root/build/bin/wine_transfer_bench"
