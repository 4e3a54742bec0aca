#!/usr/bin/env bash
# parvelot-cli.exe under Wine and the Linux parvelot-cli move a file with a Chinese
# name to each other over loopback, byte for byte:
#   wine_linux_transfer.sh BUILD_DIR LINUX_CLI DIRECTION
# DIRECTION: wine-to-linux or linux-to-wine.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../wine/env.sh"

build="$1"
linux_cli="$2"
direction="$3"
windows_cli="$build/cli/parvelot-cli.exe"
work="$(mktemp -d)"
receiver_pid=""

wine_env "$build/wine"
cleanup() {
  if [ -n "$receiver_pid" ]; then kill "$receiver_pid" 2>/dev/null || true; wait "$receiver_pid" 2>/dev/null || true; fi
  rm -rf "$work"
  wine_release_server
}
trap cleanup EXIT
wine_own_server
wine_prepare_prefix

fail() { echo "FAIL: $*" >&2; exit 1; }

name="传输 测试-文件.bin"
mkdir -p "$work/in" "$work/out"
# Every byte value, line feeds and carriage returns included, and then some.
{ for _ in $(seq 64); do printf "$(printf '\\%03o' $(seq 0 255))"; done; head -c 200000 /dev/urandom; } >"$work/in/$name"

windows_path() { echo "Z:${1//\//\\}"; }

# Starts a receiver into $work/out and waits for its start line; sets $port.
start_receiver() {
  if [ "$direction" = linux-to-wine ]; then
    wine "$windows_cli" receive 127.0.0.1:0 --dir "$(windows_path "$work/out")" >"$work/receiver.log" 2>&1 &
  else
    "$linux_cli" receive 127.0.0.1:0 --dir "$work/out" >"$work/receiver.log" 2>&1 &
  fi
  receiver_pid=$!
  # Polled with a deadline: the start line comes from another process.
  for _ in $(seq 600); do
    port=$(sed -n 's/^开始监听\([0-9]*\)端口.*/\1/p' "$work/receiver.log" | head -n1)
    [ -n "$port" ] && return
    kill -0 "$receiver_pid" 2>/dev/null || fail "receiver ended: $(cat "$work/receiver.log")"
    sleep 0.1
  done
  fail "receiver did not start"
}

wait_for_line() {
  for _ in $(seq 600); do
    tr -d '\r' <"$work/receiver.log" | grep -qx "$1" && return
    sleep 0.1
  done
  fail "no line \"$1\" from the receiver: $(cat "$work/receiver.log")"
}

start_receiver
if [ "$direction" = linux-to-wine ]; then
  "$linux_cli" send "127.0.0.1:$port" "$work/in/$name" >"$work/sender.log" 2>&1
else
  wine "$windows_cli" send "127.0.0.1:$port" "$(windows_path "$work/in/$name")" >"$work/sender.log" 2>&1
fi
tr -d '\r' <"$work/sender.log" | grep -q '发送完毕' || fail "sender: $(cat "$work/sender.log")"
wait_for_line "本次文件传输完毕."
cmp "$work/in/$name" "$work/out/$name" || fail "the received file differs"
echo "ok: $direction"
