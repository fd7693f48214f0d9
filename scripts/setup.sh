#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Idempotent: installs only what is missing; as root directly, otherwise through sudo.
set -euo pipefail

packages=(
  g++ clang clang-format cmake ninja-build pkg-config make python3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libfreetype-dev libfontconfig-dev fontconfig libpng-dev libpixman-1-dev
  libgif-dev libcairo2-dev libclang-rt-14-dev libmagickwand-dev netpbm
  fonts-liberation2 fonts-urw-base35 fonts-dejavu-core
  libcpp-httplib-dev zlib1g-dev chromium
)
# Node for the browser test of the live view (any node will do: Debian's
# when the machine has none).
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
