# A virtual X display for the window tests: start_xvfb sets DISPLAY and
# stops the server when the test's shell exits (after the test's own trap).
start_xvfb() {
  command -v Xvfb >/dev/null || { echo "Xvfb missing"; exit 1; }
  local display
  for _ in 1 2 3 4 5; do
    display=":$((200 + RANDOM % 5000))"
    [ -e "/tmp/.X11-unix/X${display#:}" ] || [ -e "/tmp/.X${display#:}-lock" ] || break
  done
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY="$display"
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "Xvfb did not start on $display"
  exit 1
}
stop_xvfb() { [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null; xvfb_pid=""; }
