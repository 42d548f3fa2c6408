#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tavrolo (optionally on a table file).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/bin/tavrolo "$@"
