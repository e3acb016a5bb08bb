#!/usr/bin/env bash
# Writes the command line's outputs over the sample library and a generated one of 300 stocks
# into OUT (default build/cli-outputs), so a refactor can be diffed byte for byte:
#   bash scripts/cli_outputs.sh before; ...change...; bash scripts/cli_outputs.sh after; diff -r before after
# Options after OUT go before every command, so that a setting can be shown not to change them:
#   bash scripts/cli_outputs.sh by-date --set rsPairing=Date
set -uo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/cli-outputs}
shift $(($# > 0 ? 1 : 0))
extra=("$@")
cli=./build/zorvanes-cli
rm -rf "$out"; mkdir -p "$out"
[[ -f build/sample/zorvanes.ini ]] || ./build/zorvanes-genlib build/sample >/dev/null
[[ -f build/gen300/zorvanes.ini ]] || ./build/zorvanes-genlib build/gen300 --count 300 --seed 7 >/dev/null
run() { # NAME ARGS...: stdout, stderr and exit status of one command
  local name=$1; shift
  "$cli" "$@" >"$out/$name.out" 2>"$out/$name.err"; echo $? >"$out/$name.rc"
}
for lib in sample gen300; do
  s=(--settings build/$lib/zorvanes.ini "${extra[@]}")
  lists=$(cd build/$lib/watchlists && ls *.inc | sed 's/\.inc$//')
  syms=$(ls build/$lib/data | sed 's/\.txt$//' | head -40)
  for sym in $syms; do
    run "$lib-show-$sym" "${s[@]}" show "$sym"
    run "$lib-boxes-$sym" "${s[@]}" boxes "$sym"
    run "$lib-backtest-$sym" "${s[@]}" backtest "$sym"
    run "$lib-backtest-live-$sym" "${s[@]}" backtest "$sym" --live --pyramiding off
    run "$lib-info-$sym" "${s[@]}" info "$sym"
  done
  for list in $lists; do
    for kind in 52week xhigh unusual zorvane inbox belowstoploss buy; do
      run "$lib-scan-$kind-$list" "${s[@]}" scan "$kind" --list "$list"
    done
    run "$lib-batch-$list" "${s[@]}" batch --list "$list"
    run "$lib-batch-sweep-$list" "${s[@]}" batch --list "$list" --stoploss 0.5,3,0.5 --rsdays 10,40,10 --zorvane off
    run "$lib-live-$list" "${s[@]}" live --list "$list"
    run "$lib-live-sweep-$list" "${s[@]}" live --list "$list" --stoploss 1,2,0.5 --rsdays 20,30,10
  done
  for sym in $(echo "$syms" | head -4); do
    for view in 1 3 5; do run "$lib-chart-$sym-$view" "${s[@]}" chart "$sym" --view $view -o "$out/$lib-chart-$sym-$view.png"; done
  done
  run "$lib-settings" "${s[@]}" settings
  run "$lib-lists" "${s[@]}" lists
done
# Paths of this machine and the time of a live run vary; keep them out of the comparison.
sed -i -E -e "s#$PWD#ROOT#g" -e 's#^(Starting Live Trading on ).* (for .*)#\1TIME \2#' "$out"/*.out "$out"/*.err 2>/dev/null
echo "$(ls "$out" | wc -l) files in $out"
