# Sourced by ./test and ./run: installs the Debian packages Norv needs, skipping apt
# entirely when everything is already present.
NORV_PACKAGES=(
  cmake ninja-build g++ lld pkg-config git ccache
  libexpat1-dev nlohmann-json3-dev zlib1g-dev libpng-dev libjpeg-dev libavif-dev
  libcurl4-openssl-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools qt6-svg-dev qt6-tools-dev
  qt6-declarative-dev
  qtkeychain-qt6-dev qcoro-qt6-dev libgl-dev
  xvfb xauth dbus dbus-x11 gnome-keyring libx11-dev
  libdeflate-dev librsvg2-dev libfontconfig-dev
  librsvg2-bin libavif-bin imagemagick pngcheck unzip python3 locales libxml2-utils nodejs
  poppler-utils
  # kotlinc for the check of the generated Jetpack Compose code (tests skip it when absent)
  kotlin
)

norv_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

norv_install_deps() {
  local missing=()
  local p
  for p in "${NORV_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "[deps] installing: ${missing[*]}"
    norv_sudo apt-get update -qq
    norv_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  # Tests check that numbers never follow the user's locale; they need a comma locale.
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "[deps] generating de_DE.UTF-8"
    norv_sudo sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    norv_sudo locale-gen >/dev/null
  fi
}
