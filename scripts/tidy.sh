#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over src/; a finding fails the script.
# Usage: scripts/tidy.sh [folder under src/ ...]   (default: every folder)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
if [[ ! -f "$build/compile_commands.json" ]]; then
  cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi
folders=("$@")
[[ ${#folders[@]} -gt 0 ]] || folders=(src)
pattern="$PWD/($(IFS='|'; echo "${folders[*]}"))/"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run-clang-tidy -p "$build" -j "${TIDY_JOBS:-6}" -quiet "$pattern" >"$log" 2>&1 || true
# Findings placed inside system headers (the analyzer following a Qt macro) are not ours to mend.
if grep -E "(warning|error):" "$log" | grep -v "^[^:]*/usr/include/" | sort -u | grep .; then
  echo "clang-tidy found the problems above" >&2
  exit 1
fi
echo "clang-tidy: no findings"
