#!/usr/bin/env bash
# Serves the browser build on http://127.0.0.1:8080/ (or --port N) for a person to try.
set -euo pipefail
exec node "$(dirname "$0")/serve.js" "$@"
