#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need, as root or through
# sudo. Idempotent: prints nothing when everything is already present.
set -euo pipefail
packages=(cmake g++ ninja-build pkg-config qt6-base-dev libcli11-dev libgtest-dev libgmock-dev
          libbenchmark-dev libsqlite3-dev libcurl4-openssl-dev zlib1g-dev libcpp-httplib-dev nlohmann-json3-dev
          clang libclang-rt-14-dev clang-format clang-tidy
          xvfb xauth fonts-dejavu-core
          desktop-file-utils appstream dpkg-dev file lintian)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "setup.sh: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup.sh: install them as root (apt-get install ${missing[*]}), or run this again as a user with sudo." >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
# env inside sudo: sudo's env_reset would drop a variable set in front of it.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
