#!/usr/bin/env bash
# The live view's browser test as CTest runs it; exit 77 (skipped, with a
# message) when the machine has no Chromium or no node.
#   run_browser_test.sh AWT_DEMO BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
demo=$1
build=$2
chromium=${KOVAW_CHROMIUM:-/usr/bin/chromium}
if [ ! -x "$chromium" ]; then echo "skipped: no Chromium at $chromium (scripts/setup.sh installs it)"; exit 77; fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "skipped: no node and npm (scripts/setup.sh installs them)"; exit 77
fi
node_dir=$build/live-view-node
if ! "$here/setup_node.sh" "$node_dir"; then echo "skipped: the node packages could not be installed"; exit 77; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node "$here/browser_test.cjs" "$demo" "$node_dir" "$work"
