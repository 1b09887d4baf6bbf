#!/usr/bin/env bash
# Installs what is missing, builds, and runs the benchmark with the arguments given:
#   scripts/bench.sh [search|load|kana|grep|pointers] [--mib N] [--reps N]
#   scripts/bench.sh idle [seconds]    the program's processor use while it waits, per screen
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/install-deps.sh"
"$here/build.sh"
if [[ "${1:-}" == idle ]]; then
    exec "$here/../tests/e2e/measure_idle_cpu.sh" "$here/../build/bin/vandrel" "${2:-10}"
fi
exec "$here/../build/bin/vandrel_bench" "$@"
