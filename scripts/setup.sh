#!/usr/bin/env bash
# Makes sure the Debian packages the project builds and tests with are installed.
# As root it installs what is missing; otherwise it names what is missing and stops.
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libncurses-dev libcli11-dev tmux dosfstools mtools fdisk
  strace dialog dpkg-dev lintian man-db groff-base bash-completion clang-format clang-tidy)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing Debian packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
