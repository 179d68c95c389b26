#!/bin/sh
# A private print scheduler for the printer tests: its own configuration, socket,
# spool and logs under one directory, and a capture backend that stores each job.
#
#   cupsd-harness.sh start DIR   starts it; the socket is DIR/cups.sock
#   cupsd-harness.sh stop DIR    stops it and removes DIR
#
# The queues: QUEUE (ready), QDISABLED (stopped), QREJECT (not accepting jobs) and
# QPAPER (out of paper since its first job). Each job that reaches a queue is
# written to DIR/out/NAME.JOBID.
set -eu

command=${1:-}
dir=${2:-}
[ -n "$command" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

fail() { echo "$*" >&2; exit 1; }

start() {
    command -v cupsd >/dev/null 2>&1 || fail "cupsd is not installed"
    command -v lpadmin >/dev/null 2>&1 || fail "lpadmin is not installed"
    [ "$(id -u)" -eq 0 ] || fail "the scheduler's backends need root; running as $(id -un)"
    [ -d /usr/lib/cups ] || fail "no /usr/lib/cups"

    mkdir -p "$dir"
    chmod 0755 "$dir"
    mkdir -p "$dir/etc" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" \
        "$dir/lib/backend" "$dir/out"
    chmod 0777 "$dir/out"
    for part in cgi-bin daemon driver filter monitor notifier; do
        [ -e "/usr/lib/cups/$part" ] && ln -sfn "/usr/lib/cups/$part" "$dir/lib/$part"
    done

    cat >"$dir/lib/backend/capture" <<'BACKEND'
#!/bin/sh
# capture:PATH writes each job to PATH.JOBID.
if [ $# -eq 0 ]; then
    echo 'direct capture "Unknown" "Job capture"'
    exit 0
fi
out=${DEVICE_URI#capture:}
case "$out" in
*/paperout) echo "STATE: +media-empty-error" >&2 ;;
esac
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >"$out.part.$1" || exit 1
mv "$out.part.$1" "$out.$1"
BACKEND
    chmod 0700 "$dir/lib/backend/capture"

    cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir/etc
ServerBin $dir/lib
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
SystemGroup root
FileDevice No
CONF
    cat >"$dir/cupsd.conf" <<CONF
LogLevel warn
Listen $dir/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

    cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"

    CUPS_SERVER=$dir/cups.sock
    export CUPS_SERVER
    tries=0
    until lpstat -r >/dev/null 2>&1; do
        tries=$((tries + 1))
        if [ $tries -gt 100 ] || ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
            cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
            fail "the scheduler did not start"
        fi
        sleep 0.1
    done

    # A scheduler that has just started may still refuse the first changes.
    for queue in QUEUE QDISABLED QREJECT; do
        tries=0
        until lpadmin -p "$queue" -E -v "capture:$dir/out/$queue" -m raw >"$dir/log/lpadmin.out" 2>&1; do
            tries=$((tries + 1))
            [ $tries -lt 50 ] || fail "lpadmin could not create $queue: $(cat "$dir/log/lpadmin.out")"
            sleep 0.1
        done
    done
    cupsdisable QDISABLED
    cupsreject QREJECT

    lpadmin -p QPAPER -E -v "capture:$dir/out/paperout" -m raw >/dev/null 2>&1 ||
        fail "lpadmin could not create QPAPER"
    echo "first job" | lp -d QPAPER >/dev/null || fail "lp could not print to QPAPER"
    tries=0
    until lpstat -l -p QPAPER 2>/dev/null | grep -q media-empty; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || fail "QPAPER did not run out of paper"
        sleep 0.1
    done
}

stop() {
    if [ -f "$dir/cupsd.pid" ]; then
        pid=$(cat "$dir/cupsd.pid")
        if kill "$pid" 2>/dev/null; then
            tries=0
            while kill -0 "$pid" 2>/dev/null && [ $tries -lt 50 ]; do
                tries=$((tries + 1))
                sleep 0.1
            done
            kill -9 "$pid" 2>/dev/null || true
        fi
    fi
    case "$dir" in
    /tmp/*) rm -rf "$dir" ;;
    esac
}

case "$command" in
start) start ;;
stop) stop ;;
*) fail "unknown command $command" ;;
esac
