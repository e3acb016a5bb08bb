#!/usr/bin/env bash
# Sets up, builds and starts the program on the bundled sample library.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
bash scripts/sample.sh
settings=build/sample/zorvanes.ini
if [[ -x build/zorvanes && ( -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ) ]]; then
  exec ./build/zorvanes --settings "$settings" "$@"
fi
[[ -x build/zorvanes ]] && echo "No display found: showing the command line's view of the sample library instead."
./build/zorvanes-cli --settings "$settings" lists
./build/zorvanes-cli --settings "$settings" info AAPL
