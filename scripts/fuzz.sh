#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz and runs each one briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [[ ! -f build-fuzz/CMakeCache.txt ]]; then
  CXX=clang++ cmake -S . -B build-fuzz "${generator[@]}" -DZORVANES_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build-fuzz --parallel "$(nproc)" >/dev/null
shopt -s nullglob
for target in build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$target")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=(fuzz/seeds/${name%_fuzz})
  [[ -d ${seeds[0]:-/nonexistent} ]] || seeds=()
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len=65536 -print_final_stats=0 -artifact_prefix="build-fuzz/$name-" "$corpus" "${seeds[@]}" 2>build-fuzz/$name.log \
    || { tail -50 build-fuzz/$name.log; echo "fuzz: $name found a failure"; exit 1; }
done
