#!/usr/bin/env bash
# Serves the sample remote configuration (tools/sample_config: config.json and its icons) on the
# loopback address, with Python's standard static web server, until interrupted.
#   serve_sample_config.sh [PORT]     (default 8765, which the sample's icon addresses use)
# Point a build at it:
#   cmake --preset default -DNUMBLOOM_REMOTE_CONFIG_URL=http://127.0.0.1:8765/config.json
set -euo pipefail
port=${1:-8765}
cd "$(dirname "$0")/sample_config"
echo "Serving $(pwd) on http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1
