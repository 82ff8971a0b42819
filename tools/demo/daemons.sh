# Shell functions shared by the demo installation's scripts: background daemons that are recognised by
# their pid and start time (a pid file never names a reused number), started in a session of their own
# so that they outlive the init script or the shell that started them.

# Start time of a process in clock ticks since boot (field 22 of /proc/<pid>/stat; the name in
# parentheses may hold blanks, so count from the closing one).
daemon_start_time() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  set -- $stat
  printf '%s\n' "${20}"
}

# process_alive <pid>: the process exists and has not ended (a zombie has).
process_alive() {
  local state
  state=$(sed -n 's/^State:[[:space:]]*\(.\).*/\1/p' "/proc/$1/status" 2>/dev/null)
  [ -n "$state" ] && [ "$state" != Z ]
}

# daemon_launch <pid file> <command> [arguments]: starts the command as a daemon, records it.
daemon_launch() {
  local pidfile=$1 pid
  shift
  setsid "$@" </dev/null >/dev/null 2>&1 &
  pid=$!
  printf '%s %s\n' "$pid" "$(daemon_start_time "$pid")" >"$pidfile"
}

# daemon_pid <pid file>: prints the pid and succeeds while the recorded daemon runs.
daemon_pid() {
  local pidfile=$1 pid started
  [ -f "$pidfile" ] || return 1
  read -r pid started <"$pidfile" || return 1
  [ -n "$pid" ] && process_alive "$pid" || return 1
  [ "$(daemon_start_time "$pid")" = "$started" ] || return 1
  printf '%s\n' "$pid"
}

# daemon_stop <pid file> [seconds]: TERM to the daemon's session, KILL after the time; removes the file.
daemon_stop() {
  local pidfile=$1 seconds=${2:-10} pid i
  if pid=$(daemon_pid "$pidfile"); then
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < seconds * 20; i++)); do
      daemon_pid "$pidfile" >/dev/null || break
      sleep 0.05
    done
    if daemon_pid "$pidfile" >/dev/null; then
      kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  rm -f "$pidfile"
}
