#!/bin/bash
# Runs one browser test script with puppeteer-core from the web build's test modules.
#   run.sh WEB_FOLDER NODE_MODULES NODE SCRIPT ARGS...
# 77 (skipped) when the web build or the modules are missing, unless MOJITAN_REQUIRE_WEB=1.
set -euo pipefail
web=$1 modules=$2 node=$3 script=$4
shift 4
for needed in "$web/mojitan.js" "$modules/puppeteer-core"; do
  if [ ! -e "$needed" ]; then
    echo "no web build or browser modules: $needed is missing (make web)" >&2
    [ "${MOJITAN_REQUIRE_WEB:-0}" = 1 ] && exit 1
    exit 77
  fi
done
NODE_PATH=$modules exec "$node" "$(dirname "$0")/$script" "$@"
