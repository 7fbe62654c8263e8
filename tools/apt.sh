# Sourced by the scripts that run apt-get (deps.sh, allegro-source.sh).
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# aptget ARGS...: apt-get as root, waiting for another apt-get to be done.
# DPkg::Lock::Timeout waits for dpkg's lock only: the package lists' and the
# downloads' locks fail at once while another apt-get holds them, as a machine's
# own daily update does just after it boots. So a try that fails on a lock is
# made again, for up to ten minutes.
aptget() {
  local end=$((SECONDS + 600)) err rc said=
  err=$(mktemp)
  while :; do
    rc=0
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@" 2> "$err" || rc=$?
    [ $rc -ne 0 ] && grep -q '^E: Could not get lock' "$err" && [ $SECONDS -lt $end ] || break
    [ -n "$said" ] || echo "waiting for another apt-get ($(head -n1 "$err"))" >&2
    said=1
    sleep 5
  done
  cat "$err" >&2
  rm -f "$err"
  return $rc
}
