#!/usr/bin/env bash
# Sets up, builds and starts the program on the bundled sample library.
set -euo pipefail
cd "$(dirname "$0")/.."
# The first build on a fresh machine takes a few minutes; its progress shows as it goes.
bash scripts/build.sh
bash scripts/sample.sh
settings=build/sample/zorvanes.ini
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec ./build/zorvanes --settings "$settings" "$@"
fi
echo "No display found, so the desktop program cannot start here (try: xvfb-run -a bash scripts/run.sh)."
echo "The command line's buy-signal scan of the sample list growth.inc instead:"
./build/zorvanes-cli --settings "$settings" scan buy --list growth
