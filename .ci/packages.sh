# Debian packages the build and the tests need, and the installer that both
# run.sh and check.sh use. Sourced, not run.

qv_packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri
  libopenal-dev libfluidsynth-dev fluid-soundfont-gm espeak-ng
  libgmp-dev
  xvfb xauth xdotool x11-utils ghostscript
  clang libclang-rt-14-dev
  admesh assimp-utils libxml2-utils
  libpng-dev libjpeg62-turbo-dev libturbojpeg0-dev libtiff-dev libgif-dev libopenjp2-7-dev
  imagemagick netpbm pngcheck libtiff-tools jpeginfo giflib-tools libopenjp2-tools
  povray python3-ezdxf python3-mrcfile texlive-binaries texlive-base qhull-bin
  sox ffmpeg
)

# Installs only what is missing; apt-get update runs once, and only then.
qv_install_packages() {
  local missing=() pkg status
  for pkg in "${qv_packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    if [[ "$status" != "install ok installed" ]]; then
      missing+=("$pkg")
    fi
  done
  if ((${#missing[@]} == 0)); then
    return 0
  fi
  local sudo=()
  if ((EUID != 0)); then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "missing packages ${missing[*]}, and no sudo to install them" >&2
      return 1
    fi
  fi
  echo "installing ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
}

qv_build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j"$(nproc)"
}
