#!/usr/bin/env bash
# Whole-process figures on loopback: a parvelot-cli receiver takes the same file
# from parvelot-cli send and from netcat (name line + bytes), in one run.
# Each figure runs until the receiver has logged the file complete.
# Usage: bench/cli_send.sh [build folder] [megabytes] [rounds]
set -euo pipefail
build=${1:-build/release}
mb=${2:-512}
rounds=${3:-5}
cli="$build/cli/parvelot-cli"
[ -x "$cli" ] || { echo "build $cli first (cmake --build --preset release --target parvelot-cli)" >&2; exit 1; }

work=$(mktemp -d)
receiver=
trap '[ -n "$receiver" ] && kill -INT "$receiver" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/in" "$work/out"
head -c "$((mb * 1024 * 1024))" /dev/urandom > "$work/in/data.bin"

"$cli" receive 127.0.0.1:0 --dir "$work/out" > "$work/receiver.log" &
receiver=$!
until grep -q "端口" "$work/receiver.log" 2>/dev/null; do sleep 0.01; done
port=$(sed -n 's/^开始监听\([0-9]*\)端口\.\.\.$/\1/p' "$work/receiver.log")

completed() { grep -c '本次文件传输完毕' "$work/receiver.log" || true; }

# Seconds from the start of "$@" until the receiver has one more complete file.
timed() {
  local before s e
  before=$(completed)
  s=$(date +%s.%N)
  "$@" > /dev/null 2>&1
  until [ "$(completed)" -gt "$before" ]; do sleep 0.002; done
  e=$(date +%s.%N)
  echo "$e - $s" | bc -l
}

netcat_send() { { printf 'data.bin\n'; cat "$work/in/data.bin"; } | nc -N 127.0.0.1 "$port"; }

best_cli=999999
best_nc=999999
for ((i = 0; i < rounds; i++)); do
  t=$(timed "$cli" send "127.0.0.1:$port" "$work/in/data.bin")
  best_cli=$(echo "if ($t < $best_cli) $t else $best_cli" | bc -l)
  cmp -s "$work/in/data.bin" "$work/out/data.bin" || { echo "received file differs" >&2; exit 1; }
  t=$(timed netcat_send)
  best_nc=$(echo "if ($t < $best_nc) $t else $best_nc" | bc -l)
done

printf 'file: %d MiB, best of %d rounds, into a parvelot-cli receiver\n' "$mb" "$rounds"
printf 'parvelot-cli send: %.3f s  (%.0f MiB/s)\n' "$best_cli" "$(echo "$mb / $best_cli" | bc -l)"
printf 'netcat:            %.3f s  (%.0f MiB/s)\n' "$best_nc" "$(echo "$mb / $best_nc" | bc -l)"
printf 'ratio cli/netcat:  %.2f\n' "$(echo "$best_cli / $best_nc" | bc -l)"
