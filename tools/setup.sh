#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Quick when
# everything is there already: apt is only called for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qtbase5-dev libqt5serialport5-dev qtbase5-dev-tools qttranslations5-l10n
  libxml2-dev libxml2-utils libjsoncpp-dev libsimpleini-dev
  libssl-dev openssl zlib1g-dev flex bison
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev fonts-dejavu-core fonts-wqy-zenhei
  xvfb
  libqscintilla2-qt5-dev qttranslations5-l10n
  locales
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma, so that the tests that parse numbers under
# the process locale have one to switch to.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "setup: generating the locale de_DE.UTF-8"
  "${sudo_cmd[@]}" localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi

# node-opcua for the OPC UA interop check of nsetconv_tests (a real OPC UA
# stack loads the shipped and the generated node sets). Optional: without
# Node.js and npm, or without the network, the check is skipped and the
# schema validation stands in.
node_opcua_dir="${VP_NODE_OPCUA_HOME:-$HOME/.cache/vp-node-opcua}"
if command -v node >/dev/null && command -v npm >/dev/null &&
   [ ! -f "$node_opcua_dir/node_modules/node-opcua-address-space/package.json" ]; then
  echo "setup: installing node-opcua into $node_opcua_dir"
  mkdir -p "$node_opcua_dir"
  (cd "$node_opcua_dir" && timeout 300 npm install --no-audit --no-fund --silent \
     node-opcua-address-space@2.182.2 node-opcua-nodesets@2.182.0 >/dev/null 2>&1) ||
    echo "setup: node-opcua could not be installed; the interop check will be skipped"
fi
