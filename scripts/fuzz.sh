#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz and runs each one briefly, as many at a
# time as there are CPUs. Any sanitizer finding ends its target's run and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [[ ! -f build-fuzz/CMakeCache.txt ]]; then
  CXX=clang++ cmake -S . -B build-fuzz "${generator[@]}" -DZORVANES_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Quiet unless the build fails: then its errors are what the reader needs.
if ! cmake --build build-fuzz --parallel "$(nproc)" >build-fuzz/build.log 2>&1; then
  grep -E "error|Error" -A5 build-fuzz/build.log | head -60
  echo "fuzz: the fuzz targets do not build (build-fuzz/build.log)"
  exit 1
fi

fuzz_one() { # TARGET: its run, its log in build-fuzz/NAME.log
  local target=$1 name corpus seeds
  name=$(basename "$target")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=(fuzz/seeds/${name%_fuzz})
  [[ -d ${seeds[0]:-/nonexistent} ]] || seeds=()
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len=65536 -print_final_stats=0 -artifact_prefix="build-fuzz/$name-" \
    "$corpus" "${seeds[@]}" >"build-fuzz/$name.log" 2>&1 || { echo "fuzz: $name found a failure"; return 1; }
}
export -f fuzz_one
export seconds

shopt -s nullglob
targets=(build-fuzz/fuzz/*_fuzz)
failed=0
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'fuzz_one "$1"' _ {} || failed=1
if ((failed)); then
  for target in "${targets[@]}"; do
    log=build-fuzz/$(basename "$target").log
    grep -qE "ERROR: |runtime error|SUMMARY: " "$log" 2>/dev/null && { echo "== $log"; tail -50 "$log"; }
  done
  exit 1
fi
