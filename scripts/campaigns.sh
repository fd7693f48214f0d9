#!/usr/bin/env bash
# The reliability campaigns, longer than CI runs them:
#   scripts/campaigns.sh [FUZZ_SECONDS]      (default 600 per fuzz target)
# - the stress test with 32 Java threads and 500 rounds each, under
#   ThreadSanitizer, five times;
# - the failure and bad-argument campaigns under ASan+UBSan (with the leak
#   check at exit), every call of each platform function failed in turn
#   (CI fails the first of each), and the disposes racing other threads;
# - every fuzz target for FUZZ_SECONDS;
# - the soak test with 10^5 component rounds and 10^4 GIF files, in the
#   normal and the ASan build.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
bash scripts/setup.sh
for preset in default asan tsan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
done
for run in 1 2 3 4 5; do
  KOVAW_STRESS_THREADS=32 KOVAW_STRESS_ROUNDS=500 \
    build-tsan/bin/awt_tests --gtest_filter='Stress.*'
done
# One process per scenario, as many at once as there are cores.
KOVAW_CAMPAIGN=long ctest --test-dir build-asan -R 'FaultCampaign|AnswerLikeFailures|StaleRecord|BadArguments' \
  -j "$(nproc)" --timeout 7200 --output-on-failure
bash fuzz/gif/run_fuzzers.sh "$seconds" build-fuzz
bash fuzz/inputs/run_fuzzers.sh "$seconds" build-fuzz
build/bin/soak 100000 10000
build-asan/bin/soak 100000 10000
