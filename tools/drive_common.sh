# Sourced by the drive_*.sh scripts, and again by the steps script each of
# them runs under xvfb-run (by its absolute path): the start-up every drive
# repeats. POSIX sh; the functions set the variables they name.

# drive_copy_app FROM TO [keep-example]
#   A copy of the built program's folder FROM at TO without its settings, so
#   it starts as on a first run, and without the example store unless
#   keep-example is given.
drive_copy_app() {
  cp -r "$1" "$2"
  rm -f "$2/Settings.ini"
  if [ "$3" != keep-example ]; then
    rm -rf "$2/example"
  fi
}

# drive_make_home HOME XDG
#   An empty home and a private runtime folder.
drive_make_home() {
  mkdir -p "$1" "$2"
  chmod 700 "$2"
}

# drive_work_copy BUILD [keep-example]
#   Sets work, a new temporary folder holding app/ (drive_copy_app of
#   BUILD/app), home/ and xdg/.
drive_work_copy() {
  work=$(mktemp -d)
  drive_copy_app "$1/app" "$work/app" "$2"
  drive_make_home "$work/home" "$work/xdg"
}

# The rest runs on the display, in the steps script.

# drive_openbox
#   Starts openbox and gives it a second; sets wm to its process.
# shellcheck disable=SC2034 # wm is for the steps script
drive_openbox() {
  openbox >/dev/null 2>&1 & wm=$!
  sleep 1
}

# drive_start LOG WAIT AFTER [AFTER2]
#   Starts ./tolvarnote with its output appended to LOG and sets pid. A
#   start without an account asks for a sign-in: after WAIT seconds Escape
#   declines it, then AFTER seconds pass. With AFTER2 a second Escape follows
#   (a first start may show the example store's previews before the sign-in),
#   then AFTER2 seconds.
# shellcheck disable=SC2034 # pid is for the steps script
drive_start() {
  ./tolvarnote >>"$1" 2>&1 & pid=$!
  sleep "$2"
  xdotool key Escape
  sleep "$3"
  if [ -n "$4" ]; then
    xdotool key Escape
    sleep "$4"
  fi
}

# drive_main_window [activate]
#   Waits for the main window and sets win and, from its geometry, X, Y,
#   WIDTH and HEIGHT (and SCREEN). With activate it is raised first.
drive_main_window() {
  win=$(xdotool search --sync --onlyvisible --name '^TolvarNote$' | head -1)
  if [ "$1" = activate ]; then
    xdotool windowactivate --sync "$win"
  fi
  eval "$(xdotool getwindowgeometry --shell "$win")"
}
