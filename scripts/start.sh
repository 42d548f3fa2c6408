#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tavrolo (optionally on a table file). A relative
# table path is taken from the directory the script was started in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Tavrolo needs a desktop: neither DISPLAY (X) nor WAYLAND_DISPLAY (Wayland) is set." >&2
    echo "Start it in a desktop session, or build and test without one: scripts/test.sh" >&2
    exit 1
fi
"$root/scripts/build.sh"
exec "$root/build/bin/tavrolo" "$@"
