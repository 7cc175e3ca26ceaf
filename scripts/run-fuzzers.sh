#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Builds the libFuzzer targets of the client's parsers (workflow preset
# "fuzz": Clang, ASan and UBSan, build/fuzz) and runs each for a bounded
# time, starting from its seeds (tests/fuzz/seeds/<target>.txt, one input a
# line) and growing a corpus in build/fuzz/corpus/<target>, which stays out
# of the tree and is reused by the next run. Any finding fails the run: a
# crash, a sanitizer report, a broken rule, an input slower than the timeout
# or one that exhausts memory; its input is kept in
# build/fuzz/findings/<target>/. Prints each target's executions.
#
#   scripts/run-fuzzers.sh [--time SECONDS] [--jobs N] [--repeatable] [TARGET...]
#
# TARGET is a name such as file_name or state_file (default: all). Each runs
# SECONDS (default 60); N targets run at once (default: the number of cores,
# at most 8). --repeatable (what CI runs) makes every run of a tree try
# nearly the same inputs, so that a tree passes or fails the same way: a fixed
# seed, Qt's hash seed fixed, no corpus from an earlier run, and for each
# target a count of inputs that takes about a minute on two cores; SECONDS
# still bounds a slower machine, which then tries the first of those inputs.
# Without it every run tries new inputs: the way to look for new faults.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
repeatable=0
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --time) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --repeatable) repeatable=1; shift ;;
    -*) echo "run-fuzzers.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
    esac
done
if [ ${#targets[@]} -eq 0 ]; then
    for seeds in tests/fuzz/seeds/*.txt; do
        targets+=("$(basename "$seeds" .txt)")
    done
fi

# Clang with its runtimes, and the targets built (through ccache).
scripts/run-tests.sh fuzz

out=build/fuzz
bin=$out/tests/fuzz
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"

# One file per seed line; comment lines and empty lines are none.
write_seeds() {
    local target=$1 dir=$out/seeds/$1 n=0 line
    rm -rf "$dir"
    mkdir -p "$dir"
    while IFS= read -r line || [ -n "$line" ]; do
        case "$line" in '#'* | '') continue ;; esac
        n=$((n + 1))
        printf '%b' "$line" > "$dir/seed-$n"
    done < "tests/fuzz/seeds/$target.txt"
}

# Inputs a repeatable run tries: about a minute's worth each on two cores
# (measured there; the slowest targets take the most time per input).
declare -A repeatable_runs=(
    [command_line]=120000 [content_disposition]=500000 [content_length]=1400000
    [content_range]=1000000 [file_name]=200000 [retry_after]=550000
    [state_file]=280000 [user_url]=350000 [validator]=900000
    [instance_frames]=200000 [json_rpc]=250000
)

run_one() {
    local target=$1 status=0 extra=()
    if [ "$repeatable" -eq 1 ]; then
        extra=(-seed=1 -runs="${repeatable_runs[$target]:-200000}")
    fi
    mkdir -p "$out/corpus/$target" "$out/findings/$target" "$out/work/$target"
    # From an empty folder of its own: whatever a target leaves lands there,
    # and a relative path typed as a URL names no file.
    (cd "$out/work/$target" &&
        "$PWD/../../tests/fuzz/fuzz_$target" \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            "${extra[@]}" \
            -artifact_prefix="$PWD/../../findings/$target/" \
            "$PWD/../../corpus/$target" "$PWD/../../seeds/$target") \
        > "$out/logs/$target.log" 2>&1 || status=$?
    echo "$status" > "$out/logs/$target.status"
}

# Findings and logs are this run's; the corpus is kept, but for a
# repeatable run, which starts from the seeds alone.
rm -rf "$out/logs" "$out/findings" "$out/work"
if [ "$repeatable" -eq 1 ]; then
    rm -rf "$out/corpus"
    export QT_HASH_SEED=0
fi
mkdir -p "$out/logs"
for target in "${targets[@]}"; do
    [ -x "$bin/fuzz_$target" ] || { echo "run-fuzzers.sh: no target fuzz_$target" >&2; exit 2; }
    write_seeds "$target"
done

start=$SECONDS
running=0
for target in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    echo "fuzz_$target: $seconds s"
    run_one "$target" &
    running=$((running + 1))
done
wait

failed=()
printf '\n%-22s %12s %10s %8s  %s\n' target executions "exec/s" corpus result
for target in "${targets[@]}"; do
    log=$out/logs/$target.log
    status=$(cat "$out/logs/$target.status")
    stat() { awk -v k="stat::$1:" '$1 == k { print $2 }' "$log" | tail -n 1; }
    corpus=$(find "$out/corpus/$target" -type f | wc -l)
    if [ "$status" -eq 0 ]; then result=ok; else result="FAILED ($status)"; failed+=("$target"); fi
    printf '%-22s %12s %10s %8s  %s\n' "fuzz_$target" "$(stat number_of_executed_units)" \
        "$(stat average_exec_per_sec)" "$corpus" "$result"
done
echo "($((SECONDS - start)) s of fuzzing, $jobs at a time)"

for target in "${failed[@]}"; do
    echo
    echo "===== fuzz_$target: $out/logs/$target.log"
    grep -E -A 12 'broken rule|ERROR:|runtime error|SUMMARY' "$out/logs/$target.log" | head -n 60 || true
    echo "Reproduce: $bin/fuzz_$target $out/findings/$target/<file>"
done
[ ${#failed[@]} -eq 0 ]
