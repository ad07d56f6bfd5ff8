#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
# Arguments are passed to the program.
set -euo pipefail
source "$(dirname "$0")/.ci/ortak.sh"
eksik_paketleri_kur
yapilandir "$kok_dizin/build"
cmake --build "$kok_dizin/build" --target varnoquill
exec "$kok_dizin/build/bin/varnoquill" "$@"
