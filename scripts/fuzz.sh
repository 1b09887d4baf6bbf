#!/usr/bin/env bash
# Runs every fuzz target for longer than the test command does: scripts/fuzz.sh [seconds]
# (each target, one after the other; 300 by default). New inputs join the corpus in
# build-check/tests/fuzz/corpus/; an input that breaks a check lands in
# build-check/tests/fuzz/artifacts/, and can be replayed with: <target> <that file>.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
seconds="${1:-300}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh [seconds per target]" >&2
    exit 2
fi
"$here/install-deps.sh"

check="$root/build-check"
"$here/build-check.sh"

fuzz="$check/tests/fuzz"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:quarantine_size_mb=64"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
failed=()
while read -r target max_len; do
    echo "== $target: $seconds s"
    # A seed from the clock: each long run explores somewhere new.
    if "$fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 \
        -timeout=10 -print_final_stats=1 -artifact_prefix="$fuzz/artifacts/$target-" \
        "$fuzz/corpus/$target" "$fuzz/seeds/$target" 2>"$fuzz/$target.log"; then
        grep -E '^#[0-9]+[[:space:]]+DONE' "$fuzz/$target.log" || true
    else
        tail -n 30 "$fuzz/$target.log"
        failed+=("$target")
    fi
done <"$fuzz/targets.txt"

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "FAILED: ${failed[*]} (logs and inputs in $fuzz)" >&2
    exit 1
fi
echo "All fuzz targets ran $seconds s each without a finding."
