#!/usr/bin/env bash
# Builds the Debian package of Vandrel, vandrel_VERSION_ARCH.deb, with Debian's own tools:
# the build installed under /usr into a staging tree, its library dependencies derived from
# the binaries (dpkg-shlibdeps), the control file written by dpkg-gencontrol, the package
# made by dpkg-deb. Then lintian checks it; any error fails the script.
#
# Usage: scripts/package.sh [--build-dir DIR] [--out DIR] [--no-lintian]
#   --build-dir DIR  package this build tree as it is (already built); by default build/ is
#                    brought up to date first, as by scripts/build.sh
#   --out DIR        where the .deb goes (the current directory by default)
#   --no-lintian     skip the check
# Prints the path of the package on its last line.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"

build=""
out="$PWD"
lintian=1
while [[ $# -gt 0 ]]; do
    case "$1" in
        --build-dir) build="$2"; shift 2 ;;
        --out) out="$2"; shift 2 ;;
        --no-lintian) lintian=0; shift ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "package.sh: unknown argument: $1" >&2; exit 2 ;;
    esac
done
if [[ -z "$build" ]]; then
    "$here/install-deps.sh"
    "$here/build.sh"
    build="$root/build"
fi
build="$(cd "$build" && pwd)"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

# The package's version is the project's, as the changelog must say.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
changelog_version="$(dpkg-parsechangelog -l "$root/dist/debian/changelog" -S Version)"
if [[ "$version" != "$changelog_version" ]]; then
    echo "package.sh: the project is version $version but dist/debian/changelog says" \
         "$changelog_version: add a changelog entry" >&2
    exit 1
fi
arch="$(dpkg --print-architecture)"
# File dates in the package are those of the changelog entry: the same tree gives the same .deb.
SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -l "$root/dist/debian/changelog" -S Timestamp)"
export SOURCE_DATE_EPOCH

umask 022
stage="$(mktemp -d "${TMPDIR:-/tmp}/vandrel-package-XXXXXX")"
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/debian"
cp "$root/dist/debian/control" "$root/dist/debian/changelog" "$stage/debian/"
tree="$stage/debian/vandrel"

DESTDIR="$tree" cmake --install "$build" --prefix /usr --strip >/dev/null

# Debian keeps manual pages and the changelog compressed, and the copyright beside them.
find "$tree/usr/share/man" -type f -name '*.[0-9]' -exec gzip -9n {} + 2>/dev/null || true
doc="$tree/usr/share/doc/vandrel"
mkdir -p "$doc"
cp "$root/dist/debian/copyright" "$doc/copyright"
gzip -9nc "$root/dist/debian/changelog" > "$doc/changelog.gz"

(
    cd "$stage"
    mkdir -p debian/vandrel/DEBIAN # marks the package's tree for dpkg-shlibdeps
    binaries=()
    while IFS= read -r -d '' file; do binaries+=("-e$file"); done \
        < <(find debian/vandrel/usr/bin -type f -print0)
    dpkg-shlibdeps -Tdebian/substvars "${binaries[@]}"
    dpkg-gencontrol -pvandrel -Pdebian/vandrel -ldebian/changelog -cdebian/control \
        -Tdebian/substvars -fdebian/files
    (cd debian/vandrel && find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
)

deb="$out/vandrel_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$tree" "$deb" >/dev/null

if [[ $lintian -eq 1 ]]; then
    # Errors fail the package; warnings are shown.
    lintian --fail-on error --tag-display-limit 0 "$deb" >&2
fi
echo "$deb"
