#!/usr/bin/env bash
# Installs the Debian packages mibo needs; quick when all are there.
#   scripts/bootstrap.sh          what building and running mibo needs (--window included)
#   scripts/bootstrap.sh --test   that, and what the tests, fuzzing and packaging add
set -euo pipefail

# Building mibo and its data generator, and running it in a terminal, headless or in a
# window (mibo loads SDL2 and libpng at run time; their -dev packages bring them along).
RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libncurses-dev libpng-dev libsdl2-dev unifont nlohmann-json3-dev
)

# The tests (GoogleTest; tmux for the terminal, luit and its JIS tables, xfonts-encodings,
# for the EUC-JP and Shift_JIS terminals; the terminfo entries of ncurses-term, whose key
# strings the key decoding is tried on; Xvfb, xwd, xwininfo, xdotool and Xlib's headers
# for the window; mandoc and groff for the manual pages; bash-completion and zsh for the
# completion files; setpriv of util-linux to read as a user without rights), the format
# check, the clang build and fuzzing, and the Debian package (dpkg-shlibdeps comes with
# build-essential's dpkg-dev; CPack needs file).
TEST_PACKAGES=(
  libgtest-dev libgmock-dev
  tmux xfonts-encodings ncurses-term
  xvfb x11-apps x11-utils xdotool libx11-dev
  clang-format-14
  clang libclang-rt-14-dev
  file lintian
  mandoc groff-base
  bash-completion zsh util-linux
)

packages=("${RUN_PACKAGES[@]}")
case "${1:-}" in
  --test) packages+=("${TEST_PACKAGES[@]}") ;;
  "") ;;
  *)
    echo "usage: scripts/bootstrap.sh [--test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}" >&2
  SUDO=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "bootstrap: run as root or install sudo to install these packages" >&2
      exit 1
    fi
    SUDO=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -q >&2
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi
