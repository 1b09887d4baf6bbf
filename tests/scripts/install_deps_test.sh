#!/usr/bin/env bash
# scripts/install-deps.sh run by a user who is not root, on a machine without sudo, with a
# package missing: it names the package, asks to be run as root and fails, instead of
# "sudo: command not found". Usage: install_deps_test.sh PATH/TO/install-deps.sh
set -euo pipefail
script="$1"
work="$(mktemp -d /tmp/vandrel-deps-XXXXXX)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# A copy of the script beside a package list that names one package no machine has.
cp "$script" "$work/install-deps.sh"
echo "vandrel-no-such-package-for-this-test" >"$work/packages.txt"
# Only the tools the script uses are on PATH, so no sudo is found whatever is installed.
mkdir "$work/bin"
for tool in bash env dpkg-query id dirname; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done

run=()
if [[ $(id -u) -eq 0 ]]; then
    run=("$(command -v setpriv)" --reuid=nobody --regid=nogroup --clear-groups)
fi
status=0
env -i PATH="$work/bin" "${run[@]}" "$work/install-deps.sh" >"$work/out" 2>"$work/err" || status=$?

fail() {
    echo "FAIL: $1" >&2
    echo "--- stdout:" >&2; cat "$work/out" >&2
    echo "--- stderr:" >&2; cat "$work/err" >&2
    exit 1
}
[[ $status -eq 1 ]] || fail "exit status $status, expected 1"
grep -q "vandrel-no-such-package-for-this-test" "$work/err" || fail "the missing package is not named"
grep -q "run .*install-deps.sh as root" "$work/err" || fail "no request to run it as root"
if grep -qi "command not found" "$work/err"; then fail "a command was not found"; fi
[[ ! -s "$work/out" ]] || fail "it claimed to install something"
echo "PASS"
