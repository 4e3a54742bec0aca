# Sourced by the Wine scripts: the settings every Windows program of ours runs with
# under Wine. `wine_env PREFIX` sets them up; `wine_own_server` starts a persistent
# Wine server for the prefix unless a caller already owns one, and
# `wine_release_server` (for an EXIT trap) ends it if this shell started it: a server
# left running holds every pipe it inherited open, so a piped command never ends.

wine_env() {
  export WINEPREFIX="$1"
  export WINEDEBUG=-all
  # No .NET and no HTML engine: Wine would offer to install them on first start.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # Without a UTF-8 locale every wide file call with a non-ASCII name fails.
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  mkdir -p "$WINEPREFIX"
}

wine_own_server() {
  if [ "${PARVELOT_WINESERVER_OWNED:-}" = 1 ]; then return; fi
  export PARVELOT_WINESERVER_OWNED=1
  # It fails when a server already runs for the prefix: that one is not ours to end.
  if wineserver -p </dev/null >/dev/null 2>&1; then wine_server_mine=1; fi
}

wine_release_server() {
  if [ "${wine_server_mine:-}" = 1 ]; then wineserver -k >/dev/null 2>&1 || true; fi
}

# Makes the prefix once (runs side by side wait for the first one), and starts Wine's
# own service programs with no inherited output: started later by a test program,
# they would hold that program's output pipe open for as long as the server lives.
# Only the server's owner does this; everyone else finds it done.
wine_prepare_prefix() {
  if [ "${wine_server_mine:-}" != 1 ]; then return; fi
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.parvelot-ready" ]; then
      wine wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
      touch "$WINEPREFIX/.parvelot-ready"
    else
      wine wineboot </dev/null >/dev/null 2>&1 9>&- || true
    fi
  ) 9>"$WINEPREFIX/.lock"
}
