#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
# On CI (CI=true) warnings are errors, and a second build runs the tests under the
# address and undefined-behaviour sanitizers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen

extra=()
if [ "${CI:-}" = "true" ]; then
    extra+=(-DCV7F_WERROR=ON)
fi
bash "$root/scripts/build.sh" build "${extra[@]}"
(cd "$root/build" && ctest --output-on-failure --timeout 600 -j "$(nproc)")

if [ "${CI:-}" = "true" ]; then
    bash "$root/scripts/build.sh" build-asan -DCV7F_SANITIZE=ON -DCV7F_WERROR=ON
    (cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure --timeout 900 -j "$(nproc)")
fi

# The Windows build's tests under Wine, whenever Qt for Windows has been built on this machine
# (bash scripts/windows.sh builds it once; that takes too long for a test run to do).
if bash "$root/scripts/windows-qt.sh" --cached >/dev/null 2>&1; then
    bash "$root/scripts/windows.sh" --test
else
    echo "The Windows tests were skipped: Qt for Windows has not been built on this machine" \
         "(bash scripts/windows.sh builds it once)."
fi
