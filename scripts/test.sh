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
