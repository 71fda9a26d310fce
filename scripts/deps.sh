#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need,
# only those missing. Uses sudo when not root. A make target that needs more
# (the benchmarks, the Debian package) names them in QFE_EXTRA_PACKAGES.
# On a machine without dpkg it only lists the packages (by their Debian
# names) and leaves the installing to you.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  qt6-base-dev qt6-image-formats-plugins libgl-dev
  libgif-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  ${QFE_EXTRA_PACKAGES:-}
)

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "No dpkg here, so nothing is installed. The build needs these Debian packages" \
    "(or your system's equivalents): ${packages[*]}" >&2
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
