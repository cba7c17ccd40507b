#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the tests need and this machine lacks.
# Extra package names may be passed as arguments (the fuzz build passes clang).
set -euo pipefail

# The second line is for the package and its checks: dpkg-dev and file compute the package's
# dependencies from the binaries, the others validate what the desktop and the archive read.
# The settings sheet is printed in IPAex Gothic; the tests read its PDF with poppler-utils.
packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
          qt6-qpa-plugins qt6-translations-l10n libgtest-dev fonts-noto-cjk fonts-ipaexfont-gothic
          poppler-utils
          dpkg-dev file desktop-file-utils appstream lintian "$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
