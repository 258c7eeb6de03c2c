#!/usr/bin/env bash
# Installs, from Debian packages, everything the build, the demo and the tests need. Safe to run again.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libgtest-dev
  libzip-dev zipmerge ziptool zipcmp
  libdeflate-dev
  libcurl4-openssl-dev
  libfontconfig-dev fontconfig fonts-dejavu-core fonts-dejavu-extra
  nlohmann-json3-dev
  libcpp-httplib-dev libssl-dev openssl
  librsvg2-bin
  zip unzip
  # tools/fuzz.sh: clang and its libFuzzer and sanitizer runtimes
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "setup: all packages present"
