#!/usr/bin/env bash
# The start-up check for the web-view runtime, run for real under Wine in a virtual
# display (DISPLAY must be set), with the message boxes answered through X:
#   runtime_check_wine.sh BUILD_DIR SCENARIO
# Wine has no web-view runtime, so the check finds none unless a scenario registers a
# version. Every run is cut off from the network: no download can reach anything.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../wine/env.sh"

build="$1"
scenario="$2"
check="$build/shell/win32/parvelot-runtime-check.exe"
probe="$build/tests/windows/msgbox-probe.exe"
work="$(mktemp -d)"

wine_env "$build/wine"
trap 'rm -rf "$work"; wine_release_server' EXIT
wine_own_server
wine_prepare_prefix

client='Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
required="The WebView2 runtime is required. Press Ok to download and install. Note: The installer will download silently so please wait."
updating="The WebView2 runtime needs updating. Press Ok to download and install. Note: The installer will download silently so please wait."

fail() { echo "FAIL: $*" >&2; exit 1; }

register() {  # register machine|user VERSION
  if [ "$1" = machine ]; then
    wine reg add "HKLM\\$client" /v pv /d "$2" /f /reg:32 >/dev/null
  else
    wine reg add "HKCU\\$client" /v pv /d "$2" /f >/dev/null
  fi
}
unregister() {
  wine reg delete "HKLM\\$client" /f /reg:32 >/dev/null 2>&1 || true
  wine reg delete "HKCU\\$client" /f >/dev/null 2>&1 || true
}

isolated() {  # no network for what runs inside
  if [ "$(id -u)" = 0 ]; then unshare -n "$@"; else unshare -rn "$@"; fi
}

start_check() {
  isolated wine "$check" >"$work/out" 2>"$work/err" &
  check_pid=$!
}

# Waits for the box, prints its text and buttons, then answers it with KEY.
answer_box() {  # answer_box TITLE KEY
  wine "$probe" "$1" 60 >"$work/box" || fail "no \"$1\" box appeared"
  tr -d '\r' <"$work/box"
  local window
  window=$(xdotool search --sync --onlyvisible --name "^$1\$" | head -n1)
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers "$2"
}

box_text() { sed -n 's/^text: //p' "$work/box"; }
box_buttons() { sed -n 's/^buttons: //p' "$work/box"; }

finish_check() {
  status=0
  wait "$check_pid" || status=$?
  err="$(tr -d '\r' <"$work/err")"
}

expect_fatal() {  # expect_fatal TEXT
  [ "$status" = 1 ] || fail "exit status $status, wanted 1"
  [[ "$err" =~ ^[0-9]{4}/[0-9]{2}/[0-9]{2}\ [0-9]{2}:[0-9]{2}:[0-9]{2}\ (.*)$ ]] ||
    fail "standard error is not one fatal start-up line: $err"
  [ "${BASH_REMATCH[1]}" = "$1" ] || fail "fatal line says \"${BASH_REMATCH[1]}\", wanted \"$1\""
}

unregister
case "$scenario" in
  missing-cancel)
    start_check
    answer_box "Missing Requirements" Escape
    [ "$(box_text)" = "$required" ] || fail "box text: $(box_text)"
    [ "$(box_buttons)" = "OK,Cancel" ] || fail "box buttons: $(box_buttons)"
    finish_check
    expect_fatal "WebView2 runtime not installed"
    ;;
  missing-ok-download-fails)
    # A stale installer from an earlier attempt is replaced, and nothing is left.
    temp="$(wine cmd /c 'echo %TEMP%' | tr -d '\r')"
    stale="$(winepath -u "$temp\\MicrosoftEdgeWebview2Setup.exe")"
    echo "stale" >"$stale"
    start_check
    answer_box "Missing Requirements" Return
    answer_box "Error" Return
    shown="$(box_text)"
    [ -n "$shown" ] || fail "the Error box shows no text"
    finish_check
    expect_fatal "$shown"
    [ ! -e "$stale" ] || fail "the installer file is left in $temp"
    ;;
  outdated-machine | outdated-user)
    register "${scenario#outdated-}" 94.0.992.30
    start_check
    answer_box "Missing Requirements" Escape
    [ "$(box_text)" = "$updating" ] || fail "box text: $(box_text)"
    finish_check
    expect_fatal "WebView2 runtime not installed"
    ;;
  current-machine | current-user)
    register "${scenario#current-}" 94.0.992.31
    start_check
    finish_check
    [ "$status" = 0 ] || fail "exit status $status with 94.0.992.31 installed: $err"
    [ -z "$err" ] || fail "unexpected output: $err"
    ;;
  removed-machine-current-user)
    # An uninstall leaves "0.0.0.0" behind; the per-user runtime counts.
    register machine 0.0.0.0
    register user 120.0.2210.91
    start_check
    finish_check
    [ "$status" = 0 ] || fail "exit status $status: $err"
    ;;
  *)
    fail "unknown scenario $scenario"
    ;;
esac
unregister
echo "ok: $scenario"
