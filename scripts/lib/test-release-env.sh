# Sourced: the settings of a test release against the local stand-in (the
# back end of scripts/run.sh, on its default ports and with its test CA),
# and throw-away signing keys, made once outside the repository, in
# ~/.cache/veltrano-test-release-keys (or $VELTRANO_TEST_RELEASE_KEYS), so
# that the next test release is signed by the keys the installed one trusts:
#   . scripts/lib/test-release-env.sh
#   scripts/release.sh --test-release "${TEST_RELEASE_KEYS[@]}" --out build/update-feed
veltrano_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
veltrano_keys=${VELTRANO_TEST_RELEASE_KEYS:-${XDG_CACHE_HOME:-$HOME/.cache}/veltrano-test-release-keys}
if [ ! -f "$veltrano_keys/apt.fingerprint" ]; then
  mkdir -p "$veltrano_keys"
  minisign -G -W -f -p "$veltrano_keys/release.pub" -s "$veltrano_keys/release.key" > /dev/null
  # The apt repository's OpenPGP key, made in a keyring that goes again once
  # the secret key is exported.
  rm -rf "$veltrano_keys/gnupg"
  mkdir -m 700 "$veltrano_keys/gnupg"
  gpg --batch --quiet --homedir "$veltrano_keys/gnupg" --passphrase '' \
    --quick-gen-key "Veltrano test releases" ed25519 sign never
  gpg --batch --homedir "$veltrano_keys/gnupg" --with-colons --list-secret-keys 2>/dev/null |
    awk -F: '$1 == "fpr" { print $10; exit }' > "$veltrano_keys/apt.fingerprint"
  gpg --batch --homedir "$veltrano_keys/gnupg" --armor --export-secret-keys \
    "$(cat "$veltrano_keys/apt.fingerprint")" > "$veltrano_keys/apt.key"
  gpgconf --homedir "$veltrano_keys/gnupg" --kill gpg-agent
  rm -rf "$veltrano_keys/gnupg"
fi
# The account service's defaults are the front end's, which reach the stand-in.
veltrano_default() {
  node -e 'console.log(new RegExp(process.argv[1] + " =[^\x27]*\x27([^\x27]+)\x27").exec(
    require("fs").readFileSync(process.argv[2], "utf8"))[1])' "$1" "$veltrano_repo/web/lib/settings.ts"
}
ACCOUNT_SERVICE_URL=$(veltrano_default ACCOUNT_SERVICE_URL)
ACCOUNT_SERVICE_PUBLIC_KEY=$(veltrano_default ACCOUNT_SERVICE_PUBLIC_KEY)
APP_UUID=$(veltrano_default APP_UUID)
KEVRA_API_HOST=127.0.0.1:18330
AI_API_HOST=127.0.0.1:18331
UPDATE_ENDPOINT_HOST=127.0.0.1:18332
EXTRA_CA_FILE=$veltrano_repo/build/test-certs/ca.pem
UPDATER_PUBKEY=$(base64 -w0 "$veltrano_keys/release.pub")
APT_KEY_FINGERPRINT=$(cat "$veltrano_keys/apt.fingerprint")
PACKAGE_MAINTAINER=${PACKAGE_MAINTAINER:-"Veltrano Test Releases <test-releases@example.com>"}
export ACCOUNT_SERVICE_URL ACCOUNT_SERVICE_PUBLIC_KEY APP_UUID KEVRA_API_HOST AI_API_HOST UPDATE_ENDPOINT_HOST \
  EXTRA_CA_FILE UPDATER_PUBKEY APT_KEY_FINGERPRINT PACKAGE_MAINTAINER
TEST_RELEASE_KEYS=(--signing-key "$veltrano_keys/release.key" --apt-signing-key "$veltrano_keys/apt.key")
unset -f veltrano_default
unset veltrano_repo veltrano_keys
