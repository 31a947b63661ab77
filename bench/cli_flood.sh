#!/usr/bin/env bash
# quorvel-cli logging everything from `norvsim --load` for a while: the records it
# printed per second and its peak memory (target: under 64 MiB for any run length).
#   bench/cli_flood.sh [BUILD_DIR] [SECONDS]     (defaults: build/release, 20)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
seconds=${2:-20}
port=13555
cmake --build "$build" --target quorvel-cli norvsim >/dev/null
export XDG_CONFIG_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
"$build/sim/norvsim" --port $port --load >/dev/null 2>&1 &
sim=$!
sleep 0.5
out=$(mktemp)
/usr/bin/time -f '%M' -o "$out.rss" "$build/src/cli/quorvel-cli" connect --address 127.0.0.1 --port $port \
  --local-port 0 --log all --json --for-seconds "$seconds" >"$out"
kill -INT $sim 2>/dev/null || true
wait $sim 2>/dev/null || true
lines=$(wc -l <"$out")
echo "quorvel-cli under a norvsim --load flood for ${seconds} s"
echo "printed: $((lines / seconds)) records/s"
echo "peak memory: $(( $(cat "$out.rss") / 1024 )) MiB (target: under 64)"
rm -f "$out" "$out.rss"
