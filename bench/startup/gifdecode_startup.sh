#!/usr/bin/env bash
# Whole-process time of gifdecode on a 1 x 1 GIF against giflib_pgm (a plain
# giflib program doing the same: decode, write the indices as PGM), the two
# run alternately ROUNDS times; prints each one's median wall time and the
# ratio (giflib_pgm over gifdecode: 1 is as fast, 0.5 twice as slow).
#
#   bench/startup/gifdecode_startup.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build=${1:-build-release}
rounds=${2:-101}
gifdecode=$build/bin/gifdecode
peer=$build/bin/giflib_pgm
for tool in "$gifdecode" "$peer"; do
  [[ -x $tool ]] || { echo "$tool is missing: build the targets gifdecode and giflib_pgm in $build" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A 1 x 1 GIF: header, screen, a two-colour table, one image of pixel 0
# (codes clear, 0, end at 3 bits), trailer.
printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;' \
  >"$work/one.gif"
mkdir -p "$work/a" "$work/b"
"$gifdecode" "$work/one.gif" "$work/a" >/dev/null
"$peer" "$work/one.gif" "$work/b"
cmp -s "$work/a/0.pgm" "$work/b/0.pgm" || { echo "the two tools wrote different pixels" >&2; exit 1; }
now() { date +%s%N; }
: >"$work/ours"
: >"$work/peer"
for ((i = 0; i < rounds; ++i)); do
  t0=$(now)
  "$gifdecode" "$work/one.gif" "$work/a" >/dev/null
  t1=$(now)
  "$peer" "$work/one.gif" "$work/b"
  t2=$(now)
  echo $((t1 - t0)) >>"$work/ours"
  echo $((t2 - t1)) >>"$work/peer"
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ours=$(median "$work/ours")
theirs=$(median "$work/peer")
awk -v o="$ours" -v p="$theirs" 'BEGIN {
  printf "gifdecode   %8.2f ms (median of the rounds)\n", o / 1e6
  printf "giflib_pgm  %8.2f ms\n", p / 1e6
  printf "giflib_pgm / gifdecode = %.3f (goal: at least 0.5)\n", p / o
}'
