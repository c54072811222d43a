#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need, then proves it:
# every listed package must be installed and CMake must find every component the build asks for.
# Idempotent: quiet and quick when everything is there.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-qpa-plugins
  libgl-dev libsqlcipher-dev sqlcipher libpq-dev postgresql postgresql-client libxlsxwriter-dev libfreexl-dev libzip-dev
  libmstch-dev libboost-dev libsodium-dev libgtest-dev libgmock-dev libbenchmark-dev
  tango-icon-theme xvfb xauth fonts-wqy-microhei unzip time poppler-utils
  libtesseract-dev tesseract-ocr-chi-sim tesseract-ocr-eng libpoppler-qt6-dev
)

missing_packages() {
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

mapfile -t missing < <(missing_packages)
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

mapfile -t still < <(missing_packages)
if [ ${#still[@]} -gt 0 ]; then
  echo "deps.sh: these packages are still not installed: ${still[*]}" >&2
  exit 1
fi

# The tests start a PostgreSQL cluster of their own: its programs must be there.
if ! ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1 && ! command -v initdb >/dev/null; then
  echo "deps.sh: PostgreSQL's initdb is not installed (package postgresql)." >&2
  exit 1
fi
for tool in pg_dump pg_restore; do
  command -v "$tool" >/dev/null || { echo "deps.sh: $tool is not installed (package postgresql-client)." >&2; exit 1; }
done

check=$(mktemp -d)
trap 'rm -rf "$check"' EXIT
if ! cmake -S scripts/depcheck -B "$check" >"$check/log" 2>&1; then
  cat "$check/log" >&2
  echo "deps.sh: CMake does not find every component the build needs (see above)." >&2
  exit 1
fi
