#!/usr/bin/env bash
# Makes a throw-away test certificate authority and a server certificate for localhost and
# 127.0.0.1, signed by it, for the stand-in's HTTPS listeners. Never commit the output.
#
#   standin/scripts/make-test-certs.sh <outdir>
#
# Writes <outdir>/ca.pem (trust this one), ca.key, server.pem, server.key. Existing files are
# kept while the server certificate stays valid for another day.
set -euo pipefail

out="${1:?usage: make-test-certs.sh <outdir>}"
mkdir -p "$out"
cd "$out"

if [[ -f ca.pem && -f server.pem && -f server.key ]] &&
   openssl x509 -checkend 86400 -noout -in server.pem >/dev/null 2>&1; then
  echo "test certificates in $out are still valid"
  exit 0
fi

umask 077
openssl ecparam -name prime256v1 -genkey -noout -out ca.key
openssl req -x509 -new -key ca.key -sha256 -days 365 -out ca.pem \
  -subj "/CN=Veltrano stand-in test CA" \
  -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign"

openssl ecparam -name prime256v1 -genkey -noout -out server.key
openssl req -new -key server.key -out server.csr -subj "/CN=localhost"
cat > server.ext <<'EXT'
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,IP:127.0.0.1
EXT
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -sha256 -days 365 \
  -extfile server.ext -out server.pem 2>/dev/null
rm -f server.csr server.ext ca.srl
chmod 644 ca.pem server.pem
echo "wrote $out/ca.pem, $out/server.pem, $out/server.key"
