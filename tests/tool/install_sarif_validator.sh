#!/usr/bin/env bash
# Installs the SARIF validator that the check command's SARIF report is held to, from npm at
# one exact version, into DIR (a cache in the build folder), unless it is there already.
# No install script of the package is run: the one it has only makes its program executable,
# which is done here. Fails with one clear line when npm or the registry cannot be reached:
# the report is then not validated, and the test that needs the validator must not pass.
# usage: install_sarif_validator.sh DIR
set -euo pipefail
dir=${1:?usage: $0 DIR}
version=5.7.0
package=$dir/node_modules/@microsoft/sarif-multitool-linux
program=$package/Sarif.Multitool
installed() {
    [ -f "$program" ] && grep -q "\"version\": \"$version\"" "$package/package.json"
}
if ! installed; then
    command -v npm >/dev/null || {
        echo "npm is missing: it installs the SARIF validator (scripts/ensure-deps.sh installs it)" >&2
        exit 1
    }
    mkdir -p "$dir"
    # The platform's package at the same exact version, not the newest that the wrapper's
    # range would take.
    npm install --prefix "$dir" --no-save --no-audit --no-fund --ignore-scripts \
        --cache "$dir/npm-cache" \
        "@microsoft/sarif-multitool@$version" "@microsoft/sarif-multitool-linux@$version" || {
        echo "npm could not install @microsoft/sarif-multitool@$version from the registry" >&2
        exit 1
    }
    installed || { echo "npm did not install @microsoft/sarif-multitool-linux@$version" >&2; exit 1; }
fi
chmod u+x "$program"
echo "SARIF validator: $program"
