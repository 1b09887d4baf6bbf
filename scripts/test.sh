#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first the unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer with short fuzz runs (clang, build-check/),
# then the unit and end-to-end tests of the program itself (build/).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
"$here/install-deps.sh"
"$here/build.sh"

check="$root/build-check"
"$here/build-check.sh"

# Any sanitizer report ends the test that made it, and the test fails.
check_status=0
(
    cd "$check"
    export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    ctest --output-on-failure -j "$(nproc)"
) || check_status=$?
if [[ $check_status -ne 0 ]]; then
    echo "Sanitizer or fuzz tests FAILED in build-check/ (see above)" >&2
fi

cd "$root/build"
main_status=0
ctest --output-on-failure -j "$(nproc)" || main_status=$?
if [[ $check_status -ne 0 ]]; then exit "$check_status"; fi
exit "$main_status"
