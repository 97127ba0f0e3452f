#!/usr/bin/env bash
# Requests per second for a small answer: our HTTP stack (the /hello JSON object) against nginx
# serving a static file of the same size, both measured by wrk in the same run on loopback.
# Prints both rates and their ratio; asserts nothing.
# Usage: bench/http/run_bench.sh [build-dir]   (env: SECONDS_EACH=5 CONNECTIONS=16 THREADS=2 ROUNDS=3)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$here/build}"
seconds="${SECONDS_EACH:-5}"
connections="${CONNECTIONS:-16}"
threads="${THREADS:-2}"

for tool in wrk nginx curl; do
  command -v "$tool" >/dev/null || { echo "run_bench: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
cmake --build "$build" --target bench_httpserver -j2 >/dev/null

work="$(mktemp -d)"
chmod 755 "$work"
server_pid=""; nginx_started=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "$nginx_started" ] && nginx -p "$work" -c "$work/nginx.conf" -e "$work/error.log" -s stop 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

ours_port="$(free_port)"
"$build/bin/bench_httpserver" "$ours_port" > "$work/server.out" &
server_pid=$!
for _ in $(seq 50); do grep -q listening "$work/server.out" 2>/dev/null && break; sleep 0.1; done
ours_url="http://localhost:$ours_port/hello"
answer="$(curl -s "$ours_url")"

mkdir -p "$work/www"
printf '%s' "$answer" > "$work/www/hello.json"
nginx_port="$(free_port)"
cat > "$work/nginx.conf" <<CONF
worker_processes 2;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  server_tokens off;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
    location / { default_type application/json; }
  }
}
CONF
nginx -p "$work" -c "$work/nginx.conf" -e "$work/error.log"
nginx_started=1
nginx_url="http://localhost:$nginx_port/hello.json"
for _ in $(seq 50); do curl -sf "$nginx_url" >/dev/null && break; sleep 0.1; done
[ "$(curl -s "$nginx_url")" = "$answer" ] || { echo "run_bench: nginx does not serve the file"; exit 1; }

rate() { wrk -t"$threads" -c"$connections" -d"${seconds}s" "$1" | awk '/Requests\/sec/ {print $2}'; }
# Ours and nginx take turns ROUNDS times and the medians are compared: a machine busy with other
# work (a build) disturbs one run far more than a median of alternating ones.
rounds="${ROUNDS:-3}"
compare() { # label, our URL, nginx URL
  local ours=() theirs=()
  for _ in $(seq "$rounds"); do
    ours+=("$(rate "$2")")
    theirs+=("$(rate "$3")")
  done
  python3 - "$1" "${ours[*]}" "${theirs[*]}" <<'PY'
import statistics, sys
label, ours, theirs = sys.argv[1], [float(x) for x in sys.argv[2].split()], [float(x) for x in sys.argv[3].split()]
print("%-26s %s requests/s, median %.0f" % ("talvimark " + label + ":", " ".join("%.0f" % x for x in ours), statistics.median(ours)))
print("%-26s %s requests/s, median %.0f" % ("nginx static file:", " ".join("%.0f" % x for x in theirs), statistics.median(theirs)))
print("ratio ours/nginx (%s): %.2f" % (label, statistics.median(ours) / statistics.median(theirs)))
PY
}
echo "answer body: ${#answer} bytes; wrk -t$threads -c$connections -d${seconds}s, $(nproc) cores, $rounds rounds"
compare hello "$ours_url" "$nginx_url"

# A data command of the real application: FilteredData of the demo generator (the engine keeps
# streaming while wrk runs), against nginx serving a static file of the same size.
cmake --build "$build" --target talvimarkpro -j2 >/dev/null
app_home="$work/home"; mkdir -p "$app_home/run"; chmod 700 "$app_home/run"
app_http="$(free_port)"; app_ws="$(free_port)"
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$app_home" XDG_RUNTIME_DIR="$app_home/run" \
  XDG_DATA_HOME="$app_home/data" XDG_CONFIG_HOME="$app_home/config" \
  "$build/bin/talvimarkpro" --headless --demo --http-port "$app_http" --ws-port "$app_ws" > "$work/app.out" 2>&1 &
app_pid=$!
trap 'kill $app_pid 2>/dev/null || true; wait $app_pid 2>/dev/null || true; cleanup' EXIT
data_url="http://localhost:$app_http/filteredData"
for _ in $(seq 100); do curl -s "$data_url" 2>/dev/null | grep -q '"result":true' && break; sleep 0.2; done
sleep 11 # a full storage time of samples, as a client polling a running device gets
data_answer="$(curl -s "$data_url")"
printf '%s' "$data_answer" > "$work/www/data.json"
echo "FilteredData body: ${#data_answer} bytes (demo generator, 10 s storage)"
compare FilteredData "$data_url" "http://localhost:$nginx_port/data.json"
