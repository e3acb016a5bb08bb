#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and window tests, then each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/sample.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)")
bash scripts/fuzz.sh
