#!/usr/bin/env bash
# scripts/package.sh on this build: the .deb is made, holds what an installed Vandrel needs
# where Debian wants it, depends on the libraries its binaries use, and lintian finds no error.
# Usage: package_test.sh PROJECT_ROOT BUILD_DIR
set -euo pipefail
root="$1"
build="$2"
out="$(mktemp -d "${TMPDIR:-/tmp}/vandrel-package-test-XXXXXX")"
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

deb="$("$root/scripts/package.sh" --build-dir "$build" --out "$out" --no-lintian | tail -n 1)"
[[ -f "$deb" ]] || { echo "FAIL: package.sh made no package" >&2; exit 1; }
[[ "$(basename "$deb")" == vandrel_*_"$(dpkg --print-architecture)".deb ]] ||
    fail "package name: $(basename "$deb")"

contents="$(dpkg-deb -c "$deb")"
expected=(
    ./usr/bin/vandrel
    ./usr/bin/vandrel-tool
    ./usr/share/vandrel/Mornu.dat
    ./usr/share/applications/org.vandrel.Vandrel.desktop
    ./usr/share/metainfo/org.vandrel.Vandrel.metainfo.xml
    ./usr/share/doc/vandrel/copyright
    ./usr/share/doc/vandrel/changelog.gz
    ./usr/share/man/man1/vandrel.1.gz
    ./usr/share/man/man1/vandrel-tool.1.gz
    ./usr/share/bash-completion/completions/vandrel
    ./usr/share/bash-completion/completions/vandrel-tool
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/vandrel.png")
done
for file in "${expected[@]}"; do
    grep -q " $file\$" <<< "$contents" || fail "missing from the package: $file"
done
# Everything belongs to root, and nothing of the build or tests comes along.
if grep -v ' root/root ' <<< "$contents" | grep -q .; then fail "files not owned by root"; fi
for stray in make_datafile make_icon unit_tests e2e_tests /usr/local; do
    if grep -q "$stray" <<< "$contents"; then fail "the package holds $stray"; fi
done

# The dependencies come from the binaries: the window needs Allegro, the tool libpng.
depends="$(dpkg-deb -f "$deb" Depends)"
for library in liballegro4.4 libpng16-16 libc6 libstdc++6; do
    grep -q "\\b$library\\b" <<< "$depends" || fail "Depends lacks $library: $depends"
done
[[ "$(dpkg-deb -f "$deb" Version)" == "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' \
    "$build/CMakeCache.txt")" ]] || fail "version differs from the project's"

# lintian: errors fail, warnings are shown.
# lintian: errors fail (exit status 1), warnings are shown; any other status means it did not
# check the package at all.
lintian_status=0
report="$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>"$out/lintian.err")" ||
    lintian_status=$?
echo "$report"
case $lintian_status in
    0) ;;
    1) fail "lintian reports errors" ;;
    *) fail "lintian did not run (status $lintian_status): $(cat "$out/lintian.err")" ;;
esac

if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed; the package holds:" >&2
    echo "$contents" >&2
    exit 1
fi
echo "package checks passed: $(basename "$deb")"
