#!/usr/bin/env bash
# Installs the Debian or Ubuntu packages the build and the tests need, when any is missing.
# Sourced by run-demo and run-tests; as root it calls apt-get directly, otherwise through sudo.

fenn_packages=(
  cmake ninja-build g++ pkg-config googletest libgtest-dev    # native build and unit tests
  clang                                                       # the libFuzzer build
  g++-mingw-w64-x86-64-posix mingw-w64-tools                  # the Windows cross build
  wine64 xvfb xauth libgl1-mesa-dri xdotool x11-utils         # running Fenn.exe on a private X server
  imagemagick python3 python3-pytest                          # screenshots and the end-to-end tests
  zlib1g-dev libpng-dev                                       # the preview tool writes PNG; tests read it back
  libz-mingw-w64-dev                                          # zlib for the PNG screenshots of Fenn.exe (static)
  libwim-dev libxmp-dev libopenmpt-dev ffmpeg                 # peers the tests compare against
  mediainfo gstreamer1.0-tools gstreamer1.0-plugins-good      # two more readers of the recordings
  vkd3d-compiler                                              # an independent reader of the shader bytecode
  mesa-vulkan-drivers libvulkan1                              # Vulkan on the processor (lavapipe), under DXVK
  console-setup-linux                                         # the VGA console fonts of the interlude
  libfreetype-dev fonts-dejavu-core                           # lettering of the 2D art (tools/art2d)
)

# Returns non-zero when the packages cannot be installed.
fenn_install_missing() {
  local missing=()
  for package in "${fenn_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

fenn_install_missing
