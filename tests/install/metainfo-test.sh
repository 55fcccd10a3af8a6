#!/usr/bin/env bash
# The AppStream metadata as the build configures it, checked by appstreamcli (skipped, and
# said so, where it is not installed: scripts/install-deps installs it).
set -euo pipefail
file=$1
if ! command -v appstreamcli >/dev/null; then
  echo "metainfo-test: appstreamcli is not installed (scripts/install-deps installs it): skipped"
  exit 77
fi
appstreamcli validate --no-net --pedantic "$file"
