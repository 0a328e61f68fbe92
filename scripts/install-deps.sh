#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Sorvik need.
# Only missing packages are installed; with everything present it does nothing.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-qpa-plugins libgl-dev libfontconfig-dev
  libcurl4-openssl-dev libssl-dev libjwt-dev nlohmann-json3-dev
  libzip-dev zlib1g-dev libpugixml-dev libsndfile1-dev libsdl2-mixer-dev libpoppler-qt6-dev
  libcpp-httplib-dev libgtest-dev
  # the .xlsx fuzz target: clang's libFuzzer and sanitizer run-times
  clang-14 libclang-rt-14-dev
  # run time
  fonts-nanum fontconfig festlex-poslex ca-certificates qt6-translations-l10n
  # the development server's English lexicon
  wordnet-base
  # the pause sign of the voice window's play buttons
  fonts-symbola
  libreoffice-writer-nogui libreoffice-calc-nogui
  # tests: reference peers and real-window checks
  python3 python3-openpyxl python3-docx python3-cryptography python3-aiosmtpd
  poppler-utils xvfb xauth xdotool imagemagick
  # the development server encodes its speech answers
  lame
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
