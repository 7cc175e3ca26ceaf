#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The VelmoraUI developers
# SPDX-License-Identifier: MIT
#
# Makes the test certificates beside this script, once; they are committed
# so that the tests need no openssl at run time. Debian 12's OpenSSL 3.0 has
# no "x509 -not_before", so dates in the past come from "openssl ca".
# Everything is for 127.0.0.1 only and worthless elsewhere.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

openssl ecparam -name prime256v1 -genkey -noout -out "$work/key.pem"
openssl pkcs8 -topk8 -nocrypt -in "$work/key.pem" -out server-key.pem
openssl ecparam -name prime256v1 -genkey -noout -out "$work/ca-key.pem"

# The test's own authority, which no system trusts.
openssl req -x509 -new -key "$work/ca-key.pem" -subj "/CN=Velmora Test CA" -days 36500 \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -out ca.pem

mkdir -p "$work/db/new"
: > "$work/db/index.txt"
echo 01 > "$work/db/serial"
cat > "$work/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
dir = $work/db
database = \$dir/index.txt
new_certs_dir = \$dir/new
serial = \$dir/serial
certificate = $PWD/ca.pem
private_key = $work/ca-key.pem
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = none
[anything]
commonName = supplied
[loopback]
basicConstraints = CA:FALSE
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,DNS:localhost
[elsewhere]
basicConstraints = CA:FALSE
extendedKeyUsage = serverAuth
subjectAltName = DNS:files.example.org,DNS:www.example.org
CNF

sign() { # name CN extensions startdate enddate
    openssl req -new -key "$work/key.pem" -subj "/CN=$2" -out "$work/$1.csr"
    openssl ca -batch -config "$work/ca.cnf" -extensions "$3" -startdate "$4" -enddate "$5" \
        -in "$work/$1.csr" -out "$work/$1.full" 2> /dev/null
    openssl x509 -in "$work/$1.full" -out "$1.pem"
}
sign server 127.0.0.1 loopback 20260101000000Z 21251231000000Z
sign expired 127.0.0.1 loopback 20200101000000Z 20210101120000Z
sign notyetvalid 127.0.0.1 loopback 21000101000000Z 21251231000000Z
sign wronghost files.example.org elsewhere 20260101000000Z 21251231000000Z

# Signed by nobody but itself.
openssl req -x509 -new -key "$work/key.pem" -subj "/CN=127.0.0.1" -days 36500 \
    -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" -addext "basicConstraints=CA:FALSE" \
    -out selfsigned.pem

# The side files name the licence for the certificates, which cannot carry
# a header; the tags are kept from looking like this script's own.
# REUSE-IgnoreStart
for file in *.pem; do
    printf 'SPDX-FileCopyrightText: 2026 The VelmoraUI developers\nSPDX-License-Identifier: MIT\n' \
        > "$file.license"
done
# REUSE-IgnoreEnd
