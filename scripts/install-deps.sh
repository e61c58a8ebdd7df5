#!/usr/bin/env bash
# Installs every Debian package the tree needs; does nothing when all are present.
# This is the single list of system packages: add new ones here and nowhere else.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang-format
  # fuzzing (clang + libFuzzer runtime)
  clang libclang-rt-14-dev
  # wire messages, transport, data formats
  libprotobuf-dev protobuf-compiler libasio-dev libcpp-httplib-dev
  nlohmann-json3-dev libpugixml-dev libspdlog-dev libfmt-dev libcli11-dev
  # engine: math, physics, window, text, audio, GL, fonts, screenshots
  libglm-dev libbox2d-dev libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libepoxy-dev libfontconfig-dev fonts-noto-cjk libstb-dev
  # server: accounts, HTTP service, naming rules' Unicode table (tools/gen_refused_code_points.py)
  libsqlite3-dev libmicrohttpd-dev unicode-data
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # windowed smoke test
  xvfb xauth libgl1-mesa-dri libglx-mesa0
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
