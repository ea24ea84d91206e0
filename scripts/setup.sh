#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  cmake g++ pkg-config make
  libgtkmm-4.0-dev libwebkitgtk-6.0-dev libsoup-3.0-dev libx11-dev libxtst-dev
  libglib2.0-dev-bin adwaita-icon-theme hicolor-icon-theme
  nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libpcre2-dev libxml2-dev
  xvfb xauth xclip dbus dbus-daemon dbus-x11 poppler-utils at-spi2-core python3-pyatspi
  desktop-file-utils appstream librsvg2-common fonts-dejavu-core bubblewrap
  clang clang-format clang-tidy libclang-rt-14-dev
  unicode-data fonts-wqy-microhei fonts-noto-color-emoji
  parallel slurm-wlm munge
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if ((EUID != 0)); then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
