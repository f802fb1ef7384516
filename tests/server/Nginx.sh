#!/bin/sh
# The packaged nginx site in front of the real service: TLS, the clients'
# addresses passed through to the service (each with its own rate), the
# limits nginx adds. Skipped, with a message, where nginx or openssl is
# missing.
# Usage: Nginx.sh ZENDRIK_SCORES SITE_CONF
set -u
SCORES=$1
SITE=$2
for program in nginx openssl curl python3; do
  if ! command -v "$program" > /dev/null; then
    echo "SKIPPED: $program is not installed"
    exit 77
  fi
done
WORK=$(mktemp -d "${TEST_TMPDIR:-/tmp/}nginx-XXXXXX")
SERVICE=""
cleanup() {
  [ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2> /dev/null
  [ -n "$SERVICE" ] && kill "$SERVICE" 2> /dev/null
  wait 2> /dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  echo "--- service"; cat "$WORK/service.err"
  echo "--- nginx"; cat "$WORK/error.log" 2> /dev/null
  exit 1
}
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

"$SCORES" --port 0 --db "$WORK/scores.sqlite" --trusted-proxy 127.0.0.1 --rate 0.001 --burst 3 \
  > "$WORK/service.out" 2> "$WORK/service.err" &
SERVICE=$!
i=0
while ! grep -q '^listening on' "$WORK/service.out" && [ $i -lt 100 ]; do
  sleep 0.1
  i=$((i + 1))
done
SCORES_PORT=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$WORK/service.out")
[ -n "$SCORES_PORT" ] || fail "the service did not start"

openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -days 1 \
  -keyout "$WORK/key.pem" -out "$WORK/cert.pem" > /dev/null 2>&1 || fail "no certificate"
# The ports are free when chosen; another test may take one before nginx
# does, so a start that finds one taken tries others.
for attempt in 1 2 3; do
  HTTP_PORT=$(free_port)
  HTTPS_PORT=$(free_port)
  # The site as shipped, on our ports and certificate, IPv4 only.
  sed -e "s|server 127.0.0.1:8642;|server 127.0.0.1:$SCORES_PORT;|" \
    -e "s|listen 80;|listen 127.0.0.1:$HTTP_PORT;|" \
    -e "s|listen 443 ssl http2;|listen 127.0.0.1:$HTTPS_PORT ssl http2;|" \
    -e '/listen \[::\]/d' \
    -e "s|ssl_certificate .*;|ssl_certificate $WORK/cert.pem;|" \
    -e "s|ssl_certificate_key .*;|ssl_certificate_key $WORK/key.pem;|" \
    "$SITE" > "$WORK/site.conf"
  USER_LINE=""
  [ "$(id -u)" -eq 0 ] && USER_LINE="user root;"
  mkdir -p "$WORK/temp"
  cat > "$WORK/nginx.conf" <<CONF
$USER_LINE
pid $WORK/nginx.pid;
error_log $WORK/error.log;
events {}
http {
  access_log $WORK/access.log;
  client_body_temp_path $WORK/temp/body;
  proxy_temp_path $WORK/temp/proxy;
  fastcgi_temp_path $WORK/temp/fastcgi;
  uwsgi_temp_path $WORK/temp/uwsgi;
  scgi_temp_path $WORK/temp/scgi;
  include $WORK/site.conf;
}
CONF
  nginx -p "$WORK" -c "$WORK/nginx.conf" -t > "$WORK/test.log" 2>&1 || { cat "$WORK/test.log"; fail "the site does not load"; }
  nginx -p "$WORK" -c "$WORK/nginx.conf" 2> "$WORK/start.log" && break
  grep -q 'Address already in use' "$WORK/start.log" && [ $attempt -lt 3 ] ||
    { cat "$WORK/start.log"; fail "nginx did not start"; }
done
i=0
while ! curl -sk -o /dev/null "https://127.0.0.1:$HTTPS_PORT/healthz" && [ $i -lt 100 ]; do
  sleep 0.1
  i=$((i + 1))
done

# From: the client address curl sends from. Prints status and body.
get() {
  curl -sk --interface "$1" -w '\n%{http_code}' "https://127.0.0.1:$HTTPS_PORT$2"
}
status() {
  get "$1" "$2" | tail -n 1
}

[ "$(get 127.0.0.2 /healthz | head -n 1)" = ok ] || fail "no health through nginx"
get 127.0.0.2 '/cgi/version.pl?version&prg=Zendrik' | head -n 1 | grep -q '^OK|' ||
  fail "no token through nginx"
# The service saw the client, not the proxy.
grep -q ' 127.0.0.2 "GET /cgi/version.pl?version&prg=Zendrik" 200 ' "$WORK/service.err" ||
  fail "the service did not see the client's address"
# Each client has its own share, though all come through one proxy.
for n in 1 2 3; do
  [ "$(status 127.0.0.3 '/cgi/version.pl?version&prg=Zendrik')" = 200 ] || fail "token $n refused"
done
[ "$(status 127.0.0.3 '/cgi/version.pl?version&prg=Zendrik')" = 429 ] || fail "no rate limit"
[ "$(status 127.0.0.4 '/cgi/version.pl?version&prg=Zendrik')" = 200 ] ||
  fail "another client was limited too"
[ "$(status 127.0.0.2 '/cgi/version.pl?prg=Zendrik&show&type=0')" = 200 ] || fail "no page"
# The page's own files, with the service's headers, and a reload's 304.
page=$(get 127.0.0.2 '/cgi/version.pl?prg=Zendrik&show&type=0')
sheet=$(printf '%s' "$page" | grep -o '/scores/[0-9a-f]*/zendrik.css' | head -n 1)
curl -sk -D "$WORK/sheet.headers" -o /dev/null "https://127.0.0.1:$HTTPS_PORT$sheet"
grep -qi '^cache-control: public, max-age=31536000, immutable' "$WORK/sheet.headers" ||
  fail "the page's style sheet ($sheet) did not come through with its caching"
curl -sk -D "$WORK/page.headers" -o /dev/null "https://127.0.0.1:$HTTPS_PORT/cgi/version.pl?prg=Zendrik&show&type=0"
grep -qi '^content-security-policy: default-src' "$WORK/page.headers" || fail "no policy through nginx"
tag=$(grep -i '^etag:' "$WORK/page.headers" | cut -d' ' -f2 | tr -d '\r')
[ "$(curl -sk -o /dev/null -w '%{http_code}' -H "If-None-Match: $tag" \
      "https://127.0.0.1:$HTTPS_PORT/cgi/version.pl?prg=Zendrik&show&type=0")" = 304 ] ||
  fail "a reload through nginx was not a 304 ($tag)"
# What nginx turns away itself: plain HTTP, other methods, other paths, a
# body, huge headers.
[ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$HTTP_PORT/cgi/version.pl")" = 301 ] ||
  fail "plain HTTP is not sent to HTTPS"
[ "$(curl -sk -o /dev/null -w '%{http_code}' -X POST "https://127.0.0.1:$HTTPS_PORT/cgi/version.pl")" = 403 ] ||
  fail "POST is not refused"
[ "$(status 127.0.0.2 /other)" = 404 ] || fail "another path is served"
BIG=$(python3 -c 'print("x" * 20000)')
code=$(curl -sk --http1.1 -o /dev/null -w '%{http_code}' -H "X-Big: $BIG" "https://127.0.0.1:$HTTPS_PORT/healthz")
[ "$code" -ge 400 ] || fail "huge headers were passed on ($code)"
code=$(head -c 100000 /dev/zero | curl -sk -o /dev/null -w '%{http_code}' -X GET --data-binary @- \
  "https://127.0.0.1:$HTTPS_PORT/cgi/version.pl?prg=Zendrik&show&type=0")
[ "$code" = 413 ] || fail "a large body was passed on ($code)"
# A replay goes through whole, up to a megabyte, to the service's answer;
# more is turned away by nginx.
TOKEN=0123456789abcdef0123456789abcdef
head -c 900000 /dev/urandom > "$WORK/replay"
code=$(curl -sk -o "$WORK/reply" -w '%{http_code}' --data-binary @"$WORK/replay" \
  -H 'Content-Type: application/octet-stream' "https://127.0.0.1:$HTTPS_PORT/cgi/replay.pl?prg=Zendrik&p=$TOKEN")
[ "$code" = 400 ] && [ "$(cat "$WORK/reply")" = "no score was sent with this token" ] ||
  fail "a replay did not reach the service ($code $(cat "$WORK/reply"))"
grep -q ' 127.0.0.1 "POST /cgi/replay.pl?prg=Zendrik&p=' "$WORK/service.err" ||
  fail "the service did not see the replay"
head -c 1100000 /dev/urandom > "$WORK/large"
code=$(curl -sk -o /dev/null -w '%{http_code}' --data-binary @"$WORK/large" \
  "https://127.0.0.1:$HTTPS_PORT/cgi/replay.pl?prg=Zendrik&p=$TOKEN")
[ "$code" = 413 ] || fail "a replay over a megabyte was passed on ($code)"
[ "$(status 127.0.0.2 "/cgi/replay.pl?prg=Zendrik&p=$TOKEN")" = 200 ] || fail "no replay status"
echo "1 passed, 0 failed"
