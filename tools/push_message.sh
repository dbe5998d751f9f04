#!/usr/bin/env bash
# Signs push messages and publishes them to the broker, as the maker does.
#   push_message.sh keygen KEY.pem            makes a signing key; prints the public key for
#                                             -DNUMBLOOM_PUSH_PUBLIC_KEY=... Keep KEY.pem outside
#                                             the source tree (*.pem is ignored there anyway).
#   push_message.sh publish KEY.pem PAYLOAD.json [HOST [PORT [TOPIC]]]
#                                             adds the send time and a fresh id to the payload
#                                             (a JSON object), signs it and publishes it with QoS 1
#                                             (mosquitto_pub, Debian's mosquitto-clients)
#   push_message.sh sign KEY.pem PAYLOAD.json  prints the message publish would send
set -euo pipefail
usage() { sed -n '2,10p' "$0" >&2; exit 2; }
public_key() {  # the raw 32 bytes of the key's public half, in base64
  openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | base64 -w0
}
case ${1:-} in
  keygen)
    [ $# -eq 2 ] || usage
    [ -e "$2" ] && { echo "push_message.sh: $2 exists" >&2; exit 1; }
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
    public_key "$2"; echo ;;
  sign|publish)
    if [ "$1" = sign ]; then [ $# -eq 3 ] || usage; else [ $# -ge 3 ] && [ $# -le 6 ] || usage; fi
    key=$2 payload=$3 host=${4:-127.0.0.1} port=${5:-1883} topic=${6:-numbloom/news}
    body=$(cat "$payload")
    # The game shows a message once, within a day of "sent" (Unix seconds), by its "id".
    rest=$(printf '%s' "$body" | sed '1s/^[[:space:]]*{//')
    [ "$rest" != "$body" ] || { echo "push_message.sh: $payload is not a JSON object" >&2; exit 1; }
    case $(printf '%s' "$rest" | tr -d '[:space:]') in
      '}'*) sep='' ;;
      *) sep=', ' ;;
    esac
    signed=$(mktemp) message=$(mktemp)
    trap 'rm -f "$signed" "$message"' EXIT
    printf '{"sent": %s, "id": "%s"%s%s' "$(date +%s)" "$(openssl rand -hex 16)" "$sep" "$rest" \
      >"$signed"
    sig=$(openssl pkeyutl -sign -rawin -inkey "$key" -in "$signed" | base64 -w0)
    { printf '%s\n' "$sig"; cat "$signed"; } >"$message"
    if [ "$1" = sign ]; then cat "$message"; exit 0; fi
    mosquitto_pub -h "$host" -p "$port" -q 1 -t "$topic" -f "$message" ;;
  *) usage ;;
esac
