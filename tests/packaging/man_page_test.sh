#!/usr/bin/env bash
# Formats a manual page as man does and fails on any complaint from groff.
# Usage: man_page_test.sh PAGE
set -euo pipefail
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l -Tutf8 "$1" 2>&1 >/dev/null)
if [[ -n "$warnings" ]]; then
  echo "$warnings" >&2
  exit 1
fi
