#!/usr/bin/env bash
# Installs the Debian 12 packages Velmora needs to build, test and benchmark.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libpcre2-dev libxml2-dev rapidjson-dev
  libmariadb-dev mariadb-server mariadb-client
  libssh-dev openssh-server openssh-client sshpass
  libcurl4-openssl-dev nettle-dev libfmt-dev
  qt6-base-dev libgl-dev libqscintilla2-qt6-dev
  python3 serdi raptor2-utils clang libclang-rt-14-dev clang-format time bc
  locales cron cmark galera-4 rsync xvfb xdotool
  at-spi2-core dbus-x11 python3-pyatspi gir1.2-atspi-2.0
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
# Debian starts services when they are installed; we run our own private
# servers, so keep the system ones from starting.
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
fi
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
