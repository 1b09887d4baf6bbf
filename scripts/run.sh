#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vandrel in the current directory
# (the settings file Vandrel2.ini lives in the directory the program starts in).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/install-deps.sh"
"$here/build.sh"
exec "$here/../build/bin/vandrel"
