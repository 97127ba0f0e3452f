#!/usr/bin/env bash
# Installs what is missing, builds and starts TalvimarkPro. Arguments go to the application.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/build.sh" "$here/build"
exec "$here/build/bin/talvimarkpro" "$@"
