#!/usr/bin/env bash
# Installs what is missing, builds, and runs the benchmark with the arguments given:
#   scripts/bench.sh [search|load] [--mib N] [--reps N]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/install-deps.sh"
"$here/build.sh"
exec "$here/../build/bin/vandrel_bench" "$@"
