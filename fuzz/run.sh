#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of seconds (default 60)
# from its seed corpus in fuzz/corpus/NAME, with the dictionary fuzz/NAME.dict. Prints, per
# target, the runs, the runs per second, the coverage (edges) and the findings; the grown corpus
# and any findings stay in fuzz-out/NAME.
#   bash fuzz/run.sh [SECONDS] [TARGET...]      (targets: image link message settings)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
bash "$root/scripts/install-deps.sh" clang libclang-rt-14-dev
# Only the fuzz targets are built: the rest of the tree is instrumented for the fuzzer but has no
# fuzzer runtime to link against.
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCV7F_FUZZ=ON \
    -DCV7F_SANITIZE=ON -DCV7F_BUILD_TESTS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for src in "$root"/fuzz/*_fuzz.cpp; do
        stem=$(basename "$src" .cpp)
        names+=("${stem%_fuzz}")
    done
fi
targets=()
for name in "${names[@]}"; do targets+=("fuzz_$name"); done
cmake --build "$root/build-fuzz" --parallel "$(nproc)" --target "${targets[@]}"

printf '%-10s %12s %10s %8s %9s\n' target runs runs/s edges findings
for name in "${names[@]}"; do
    exe="$root/build-fuzz/bin/fuzz_$name"
    work="$root/fuzz-out/$name"
    mkdir -p "$work/corpus"
    [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/corpus/"
    dict=()
    [ -f "$root/fuzz/$name.dict" ] && dict=(-dict="$root/fuzz/$name.dict")
    log="$work/last-run.log"
    # A run that ends on a finding still reports; the findings are counted below. The allocation
    # stacks are not recorded (half the time of a run goes there otherwise): run a finding again
    # without malloc_context_size=0 for the whole report.
    # Leaks are not looked for (the program keeps its caches and Qt its globals to the end), so
    # libFuzzer need not run an input twice to look for one either.
    ASAN_OPTIONS=detect_leaks=0:malloc_context_size=0 "$exe" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -detect_leaks=0 \
        "${dict[@]}" -artifact_prefix="$work/" "$work/corpus" >"$log" 2>&1 || true
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    edges=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    findings=$(find "$work" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    printf '%-10s %12s %10s %8s %9s\n' "$name" "${runs:-?}" "${rate:-?}" "${edges:-?}" "$findings"
done
