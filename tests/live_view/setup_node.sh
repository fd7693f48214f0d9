#!/usr/bin/env bash
# Installs the node packages of the browser test (package.json beside this
# script) into DEST, unless they are there already.
#   setup_node.sh DEST
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dest=$1
mkdir -p "$dest"
if ! cmp -s "$here/package.json" "$dest/package.json" || [ ! -d "$dest/node_modules/playwright-core" ]; then
  cp "$here/package.json" "$dest/package.json"
  (cd "$dest" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --no-audit --no-fund --loglevel=error >&2)
fi
