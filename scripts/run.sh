#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Without a settings file of
# your own (SORVIK_SETTINGS), the development server is started on 127.0.0.1 and the
# program is pointed at it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" release
bin="$root/build/release/bin"

if [ -n "${SORVIK_SETTINGS:-}" ]; then
  exec "$bin/sorvik"
fi

log="$(mktemp)"
# A fresh signing key for the speech-key requests, known to both sides: ten random bytes as
# twenty hex digits. od reads exactly what it needs and ends by itself, so no reader of the
# pipe is cut off early (under pipefail a killed writer would end the script).
speech_key="$(od -An -N10 -tx1 /dev/urandom | tr -d ' \n')"
# The server prints its address on stdout, then one line per request on stderr.
SORVIK_SPEECH_TOKEN_KEY="$speech_key" "$bin/sorvik-devserver" >"$log" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -f "$log"' EXIT
url=""
for _ in $(seq 1 600); do
  url="$(head -n 1 "$log" 2>/dev/null || true)"
  [ -n "$url" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
[ -n "$url" ] || { echo "the development server did not start" >&2; exit 1; }

settings="$root/build/release/dev-settings.json"
cat >"$settings" <<JSON
{
  "base_url": "$url",
  "website_url": "$url",
  "support_email": "support@sorvik.invalid",
  "mail_server": "127.0.0.1",
  "mail_sender": "sorvik@sorvik.invalid",
  "mail_recipient": "support@sorvik.invalid",
  "mail_login": "sorvik@sorvik.invalid",
  "mail_password": "development-only",
  "speech_token_key": "$speech_key",
  "speech_url": "$url",
  "voice_sample_url": "$url/voices"
}
JSON
echo "Development server at $url"
echo "Log in with user name 'teacher' and password 'sorvik-dev'."
SORVIK_SETTINGS="$settings" "$bin/sorvik"
