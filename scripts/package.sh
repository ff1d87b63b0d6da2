#!/usr/bin/env bash
# Builds the programs in Release into build-package/ and makes the Debian package there
# (CPack; dpkg-shlibdeps fills in Depends).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ensure-deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DKX7_BUILD_TESTS=OFF >/dev/null
cmake --build build-package
(cd build-package && cpack)
ls build-package/kx7resp_*.deb
