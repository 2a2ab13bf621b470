#!/usr/bin/env bash
# Installs the Debian 12 packages Quorvex builds, tests and runs with, and any packages named
# as arguments (scripts/fuzz.sh adds clang's).
#
#   install-deps.sh [--run-only] [PACKAGE ...]
#
# --run-only: only what building and running the workbench needs (scripts/run-workbench.sh);
# the test suites' packages are left out.
set -euo pipefail
run_only=no
if [ "${1:-}" = --run-only ]; then
  run_only=yes
  shift
fi
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev
  zlib1g-dev # the checksums of the figures' PNG files
  libqcustomplot-dev libqcustomplot2.1-qt6
  libhdf5-dev   # NWB files are HDF5
)
if [ "$run_only" = no ]; then
  packages+=(
    libgtest-dev
    locales         # the test suites run in a decimal-comma locale (de_DE.UTF-8)
    xvfb xauth fonts-dejavu-core
    poppler-utils   # reads printed PDFs back in the printing tests
    parallel        # runs many recordings at once in the batch tests
    openssh-server  # the batch over ssh test starts an sshd of its own (never the system's)
    openssh-client
    dpkg-dev        # cpack -G DEB finds the package's Depends with dpkg-shlibdeps
  )
fi
packages+=("$@")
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
[ "$run_only" = no ] || exit 0
# The tests run in a decimal-comma locale: a number written or read through the C library's
# locale instead of our own formatting shows up there.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
