#!/usr/bin/env bash
# Sets up, builds and starts Velkin Snap in the current desktop session.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export OMP_THREAD_LIMIT=1
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    export XDG_RUNTIME_DIR="/tmp/velkin-snap-$(id -u)"
    mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
fi
exec build/src/app/velkin-snap "$@"
