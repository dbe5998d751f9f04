#!/usr/bin/env bash
# Signs push messages and publishes them to the broker, as the maker does.
#   push_message.sh keygen KEY.pem            makes a signing key; prints the public key for
#                                             -DNUMBLOOM_PUSH_PUBLIC_KEY=...
#   push_message.sh publish KEY.pem PAYLOAD.json [HOST [PORT [TOPIC]]]
#                                             signs the payload and publishes it with QoS 1
#                                             (mosquitto_pub, Debian's mosquitto-clients)
set -euo pipefail
public_key() {  # the raw 32 bytes of the key's public half, in base64
  openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | base64 -w0
}
case ${1:-} in
  keygen)
    [ -e "$2" ] && { echo "push_message.sh: $2 exists" >&2; exit 1; }
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
    public_key "$2"; echo ;;
  publish)
    key=$2 payload=$3 host=${4:-127.0.0.1} port=${5:-1883} topic=${6:-numbloom/news}
    sig=$(openssl pkeyutl -sign -rawin -inkey "$key" -in "$payload" | base64 -w0)
    message=$(mktemp)
    trap 'rm -f "$message"' EXIT
    { printf '%s\n' "$sig"; cat "$payload"; } >"$message"
    mosquitto_pub -h "$host" -p "$port" -q 1 -t "$topic" -f "$message" ;;
  *) sed -n '2,8p' "$0" >&2; exit 2 ;;
esac
