#!/usr/bin/env bash
# Sets up the machine (packages), configures and builds into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash ./setup.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [[ ! -f build/CMakeCache.txt ]]; then
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZORVANES_WERROR="${ZORVANES_WERROR:-OFF}" >/dev/null
fi
cmake --build build --parallel "$(nproc)"
