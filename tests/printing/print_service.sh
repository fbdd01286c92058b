#!/usr/bin/env bash
# A print service of the test run's own: cupsd with every folder and its socket inside DIR, reached by
# the tests through CUPS_SERVER=DIR/cups.sock, nothing of the machine's own set-up read or touched.
# Two queues print to /dev/null: "NullPS" (the default) and a longer-named one with a duplexer.
#
#   print_service.sh start DIR   starts it; when it cannot, writes the reason to DIR/unavailable (the
#                                tests then skip, saying why) and still succeeds
#   print_service.sh stop DIR    stops it and removes DIR
set -u
action=$1
dir=$2
longQueue=Office-Colour-Laser-Second-Floor-East-Wing

# lpadmin, tried again a few times: a service that has just started can drop the first connections.
admin() {
  for _ in 1 2 3 4 5; do
    "$lpadmin" "$@" 2> "$dir/log/lpadmin.out" && return 0
    sleep 0.3
  done
  return 1
}

unavailable() {
  echo "$*" > "$dir/unavailable"
  echo "print service unavailable: $*" >&2
  exit 0
}

case "$action" in
start)
  rm -rf "$dir"
  mkdir -p "$dir"/{spool/temp,log,cache,state,ppd}
  chmod 755 "$dir"
  cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
  lpadmin=$(command -v lpadmin || echo /usr/sbin/lpadmin)
  [ -x "$cupsd" ] || unavailable "cupsd is not installed (package cups-daemon)"
  [ -x "$lpadmin" ] || unavailable "lpadmin is not installed (package cups-client)"
  {
    # As root the service runs its filters as its default user; it refuses root itself.
    [ "$(id -u)" -eq 0 ] || echo "User $(id -un)"
    echo "FileDevice yes"
    echo "ServerRoot $dir"
    echo "StateDir $dir/state"
    echo "CacheDir $dir/cache"
    echo "RequestRoot $dir/spool"
    echo "TempDir $dir/spool/temp"
    echo "AccessLog $dir/log/access_log"
    echo "ErrorLog $dir/log/error_log"
    echo "PageLog $dir/log/page_log"
  } > "$dir/cups-files.conf"
  cat > "$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
Browsing Off
LogLevel warn
PreserveJobHistory Yes
PreserveJobFiles No
MaxJobs 0
<Location />
Order Allow,Deny
Allow all
</Location>
<Location /admin>
Order Allow,Deny
Allow all
</Location>
<Policy default>
<Limit All>
Order Allow,Deny
Allow all
</Limit>
</Policy>
CONF
  "$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" > "$dir/log/cupsd.out" 2>&1 &
  echo $! > "$dir/cupsd.pid"
  export CUPS_SERVER=$dir/cups.sock
  for _ in $(seq 100); do
    lpstat -r > /dev/null 2>&1 && break
    kill -0 "$(cat "$dir/cupsd.pid")" 2> /dev/null || unavailable "cupsd stopped: $(tail -c 300 "$dir/log/cupsd.out")"
    sleep 0.1
  done
  lpstat -r > /dev/null 2>&1 || unavailable "cupsd did not answer on $dir/cups.sock"
  admin -p NullPS -E -v file:/dev/null -m drv:///sample.drv/generic.ppd ||
    unavailable "lpadmin could not add a queue: $(cat "$dir/log/lpadmin.out")"
  admin -p "$longQueue" -E -v file:/dev/null -m drv:///sample.drv/generic.ppd -o Option1=True ||
    unavailable "lpadmin could not add a queue: $(cat "$dir/log/lpadmin.out")"
  admin -d NullPS || unavailable "lpadmin could not set the default queue"
  ;;
stop)
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2> /dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
