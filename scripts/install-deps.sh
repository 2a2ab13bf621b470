#!/usr/bin/env bash
# Installs the Debian 12 packages Quorvex builds, tests and runs with, and any packages named
# as arguments (scripts/fuzz.sh adds clang's).
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev
  libqcustomplot-dev libqcustomplot2.1-qt6
  libgtest-dev
  xvfb xauth fonts-dejavu-core
  poppler-utils # reads printed PDFs back in the printing tests
  parallel      # runs many recordings at once in the batch tests
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
