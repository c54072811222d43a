#!/usr/bin/env bash
# Builds the Debian package korvan_<version>_amd64.deb into build/ (or $KORVAN_BUILD) and checks
# it: desktop-file-validate on the menu entry, appstreamcli on the metainfo, lintian on the package.
#   scripts/package.sh
# Install it with: apt-get install ./build/korvan_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
tools=(dpkg-dev lintian desktop-file-utils appstream)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

scripts/build.sh
build="${KORVAN_BUILD:-build}"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/korvan_${version}_amd64.deb"
rm -f "$deb"
# The files are those of the build just made; the package is laid out for /usr.
(cd "$build" && cpack -G DEB >cpack.log) || { cat "$build/cpack.log" >&2; exit 1; }
[ -f "$deb" ] || { echo "package.sh: $deb was not made" >&2; exit 1; }

desktop-file-validate resources/linux/korvan.desktop
appstreamcli validate --no-net --pedantic "$build"/package/*.metainfo.xml >/dev/null ||
  appstreamcli validate --no-net "$build"/package/*.metainfo.xml
lintian --fail-on error "$deb"
echo "$deb"
