#!/usr/bin/env bash
# Configures (once) and builds the sanitized clang tree build-check/: unit tests, tool tests
# and fuzz targets under AddressSanitizer and UndefinedBehaviorSanitizer, no window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
check="$root/build-check"
if [[ ! -f "$check/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$check" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DVANDREL_GUI=OFF -DVANDREL_BENCH=OFF -DVANDREL_SANITIZE=ON -DVANDREL_FUZZ=ON >/dev/null
fi
cmake --build "$check" -j "$(nproc)" -- --no-print-directory >/dev/null
