#!/bin/sh
# Release key of the self-update, with OpenSSL (Ed25519).
#
#   scripts/make-release-key.sh keygen DIR
#       Makes DIR/release-signing.pem (the private key: keep it offline, never in
#       the repository) and DIR/release-public.key (64 hexadecimal digits: give
#       it to the build with -DBREVION_UPDATE_PUBLIC_KEY=DIR/release-public.key).
#
#   scripts/make-release-key.sh sign KEY.pem SETUP VERSION [RUN-PARAMETERS]
#       Writes SETUP.manifest (name, version, size, SHA-256 and run parameters
#       of the setup) and prints the two tags the update page must carry:
#       <mxManifest> (the manifest in base64) and <mxSignature> (its Ed25519
#       signature in hexadecimal). The program believes only the signed manifest.
set -eu

die() {
    echo "make-release-key: $*" >&2
    exit 2
}

command -v openssl >/dev/null 2>&1 || die "openssl is needed"

case "${1:-}" in
keygen)
    [ $# -eq 2 ] || die "usage: $0 keygen DIR"
    dir=$2
    mkdir -p "$dir"
    [ ! -e "$dir/release-signing.pem" ] || die "$dir/release-signing.pem exists: not overwritten"
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$dir/release-signing.pem")
    # The raw public key is the last 32 bytes of its DER form.
    openssl pkey -in "$dir/release-signing.pem" -pubout -outform DER | tail -c 32 | od -An -v -tx1 |
        tr -d ' \n' >"$dir/release-public.key"
    echo >>"$dir/release-public.key"
    echo "private key: $dir/release-signing.pem (keep it offline)"
    echo "public key:  $dir/release-public.key"
    echo "build with:  cmake --preset default -DBREVION_UPDATE_PUBLIC_KEY=$dir/release-public.key"
    ;;
sign)
    [ $# -ge 4 ] && [ $# -le 5 ] || die "usage: $0 sign KEY.pem SETUP VERSION [RUN-PARAMETERS]"
    key=$2
    setup=$3
    version=$4
    parameters=${5:-}
    [ -r "$key" ] || die "cannot read the private key $key"
    [ -r "$setup" ] || die "cannot read the setup $setup"
    echo "$version" | grep -Eq '^[0-9]{1,9}(\.[0-9]{1,9})*$' || die "version \"$version\" is not dotted numbers"
    case "$parameters" in *"
"*) die "run parameters must be one line" ;; esac
    manifest=$setup.manifest
    {
        printf 'name=%s\n' "$(basename "$setup")"
        printf 'version=%s\n' "$version"
        printf 'size=%s\n' "$(wc -c <"$setup" | tr -d ' ')"
        printf 'sha256=%s\n' "$(openssl dgst -sha256 -r "$setup" | cut -d' ' -f1)"
        printf 'parameters=%s\n' "$parameters"
    } >"$manifest"
    signature=$(openssl pkeyutl -sign -inkey "$key" -rawin -in "$manifest" | od -An -v -tx1 | tr -d ' \n')
    echo "<mxVersion>$version</mxVersion>"
    echo "<mxManifest>$(openssl base64 -A -in "$manifest")</mxManifest>"
    echo "<mxSignature>$signature</mxSignature>"
    ;;
*)
    die "usage: $0 keygen DIR | sign KEY.pem SETUP VERSION [RUN-PARAMETERS]"
    ;;
esac
