#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit and end-to-end.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
"$here/install-deps.sh"
"$here/build.sh"
cd "$root/build"
ctest --output-on-failure -j "$(nproc)"
