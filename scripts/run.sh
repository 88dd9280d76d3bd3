#!/usr/bin/env bash
# Installs what is missing, builds, and plays the simulator's demo experience.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh release
exec build/release/velkin-sim demo "$@"
