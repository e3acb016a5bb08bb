#!/usr/bin/env bash
# Generates the bundled sample library into build/sample (data, watchlists, zorvanes.ini).
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -f build/sample/zorvanes.ini ]] || ./build/zorvanes-genlib build/sample >/dev/null
