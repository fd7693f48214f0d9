#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on a fresh copy of its seed corpus.
#   fuzz_one.sh TARGET_BINARY SECONDS SEEDS ARTIFACT_DIR
set -euo pipefail
target=$1
seconds=$2
seeds=$3
artifacts=$4
mkdir -p "$artifacts"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
if [ -d "$seeds" ]; then cp "$seeds"/* "$corpus"/ 2>/dev/null || true; fi
# The VM keeps every Java object for good, by design: leak detection would
# only see those.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
echo "fuzz/inputs: $(basename "$target") for ${seconds}s"
"$target" -max_total_time="$seconds" -max_len=4096 -detect_leaks=0 -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts/$(basename "$target")-" -print_final_stats=1 "$corpus"
