#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of seconds (default 60)
# from its seed corpus in fuzz/corpus/NAME.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
bash "$root/scripts/install-deps.sh" clang libclang-rt-14-dev
# Only the fuzz targets are built: the rest of the tree is instrumented for the fuzzer but has no
# fuzzer runtime to link against.
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCV7F_FUZZ=ON \
    -DCV7F_SANITIZE=ON -DCV7F_BUILD_TESTS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
targets=()
for src in "$root"/fuzz/*_fuzz.cpp; do
    stem=$(basename "$src" .cpp)
    targets+=("fuzz_${stem%_fuzz}")
done
cmake --build "$root/build-fuzz" --parallel "$(nproc)" --target "${targets[@]}"
for exe in "$root"/build-fuzz/bin/fuzz_*; do
    name=$(basename "$exe"); name=${name#fuzz_}
    work="$root/fuzz-out/$name"
    mkdir -p "$work/corpus"
    [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/corpus/"
    echo "== $name for ${seconds}s"
    "$exe" -max_total_time="$seconds" -artifact_prefix="$work/" "$work/corpus" 2>&1 | tail -n 3
done
