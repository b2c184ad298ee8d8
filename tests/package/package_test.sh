#!/usr/bin/env bash
# Builds the Debian package from a build tree, unpacks it into a scratch directory and runs
# what it holds: mibo --version, mibo-gen --demo and a headless mibo on that demo. Checks
# the control fields (Depends against what the binaries really load), the files and their
# compression, and that lintian finds no error.
# Usage: package_test.sh BUILD_DIR VERSION. Exit 77 (skipped) when a packaging tool is
# missing, unless CI is set: then that fails.
set -uo pipefail
build=$1
version=$2

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

ci=${CI:-}
for need in cpack:cmake dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev file:file readelf:binutils lintian:lintian; do
  tool=${need%%:*}
  package=${need#*:}
  if ! command -v "$tool" >/dev/null 2>&1; then
    message="$tool is missing (Debian package $package, installed by scripts/bootstrap.sh --test)"
    if [ -n "$ci" ] && [ "$ci" != 0 ] && [ "$ci" != false ]; then
      echo "$message; CI is set, so the test fails instead of skipping" >&2
      exit 1
    fi
    echo "$message" >&2
    exit 77
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack did not build the package" >&2
  exit 1
fi
debs=("$scratch"/cpack/mibo_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "FAIL: no mibo_*.deb from cpack" >&2; exit 1; }
[ "$(basename "$deb")" = "mibo_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "package file named $(basename "$deb")"

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = mibo ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no Description"
dpkg-deb -I "$deb" >"$scratch/info.txt" || fail "dpkg-deb -I"
grep -q '^ Recommends: libsdl2-2.0-0$' "$scratch/info.txt" || fail "Recommends: $(field Recommends)"

# The files.
dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/files.txt"
for path in ./usr/bin/mibo ./usr/bin/mibo-gen ./usr/share/doc/mibo/copyright \
  ./usr/share/doc/mibo/changelog.gz ./usr/share/doc/mibo/README.md; do
  grep -qx -- "$path" "$scratch/files.txt" || fail "$path is not in the package"
done
if [ -f "$(dirname "$0")/../../man/CMakeLists.txt" ]; then
  grep -qx -- ./usr/share/man/man1/mibo.1.gz "$scratch/files.txt" ||
    fail "./usr/share/man/man1/mibo.1.gz is not in the package"
fi
if grep -E '^\./usr/share/man/.*[^z]$|^\./usr/share/man/.*[^g]z$' "$scratch/files.txt" |
  grep -v '/$' | grep -q .; then
  fail "uncompressed manual pages: $(grep '^\./usr/share/man/' "$scratch/files.txt" | grep -v '/$' | grep -v '\.gz$')"
fi

# The completion files where the shells look: bash-completion's directory (as its own
# pkg-config file names it, where installed) and the zsh directory Debian's zsh reads.
completions=/usr/share/bash-completion/completions
if pkg-config --exists bash-completion 2>/dev/null; then
  completions=$(pkg-config --variable=completionsdir bash-completion)
fi
for path in ".$completions/mibo" ".$completions/mibo-gen" ./usr/share/zsh/vendor-completions/_mibo; do
  grep -qx -- "$path" "$scratch/files.txt" || fail "$path is not in the package"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x" >&2; exit 1; }
shown=$(bash -c ". '$root$completions/mibo' && complete -p mibo")
[ "$shown" = "complete -F _mibo mibo" ] || fail "the bash completion of mibo: $shown"
for gz in "$root"/usr/share/doc/mibo/changelog.gz $(find "$root/usr/share/man" -name '*.gz' 2>/dev/null); do
  gzip -t "$gz" || fail "$gz is not gzip"
done
copyright=$root/usr/share/doc/mibo/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -q '^License: Expat$' "$copyright" || fail "copyright: no Expat (MIT) licence"
grep -q '^License: GPL-2+ with Font exception or OFL-1.1$' "$copyright" ||
  fail "copyright: the glyphs' dual licence is not stated"
zcat "$root/usr/share/doc/mibo/changelog.gz" | head -n 1 | grep -q "^mibo ($version) " ||
  fail "changelog does not start with this version"

# Depends names exactly the packages of the libraries the binaries link directly, and
# libpng, which mibo loads at run time for --png.
owner() {
  local lib=$1 candidate
  for candidate in "$lib" "$(readlink -f "$lib")" "${lib#/usr}" "/usr${lib#/usr}"; do
    if dpkg -S "$candidate" 2>/dev/null | sed -n '1s/:.*//p' | grep .; then return; fi
  done
  echo "unowned:$lib"
}
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u)
needed=$( (for binary in "$root/usr/bin/mibo" "$root/usr/bin/mibo-gen"; do
  ldd "$binary" >"$scratch/ldd.txt"
  readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | while read -r soname; do
    path=$(awk -v so="$soname" '$1 == so && $2 == "=>" {print $3}' "$scratch/ldd.txt")
    owner "${path:-$soname}"
  done
done
echo libpng16-16) | sort -u)
[ "$depends" = "$needed" ] ||
  fail "Depends ($(echo $depends)) differs from the packages of the linked libraries ($(echo $needed))"

# mibo links no window library (SDL2 is loaded for --window alone), nor libpng (--png).
if ldd "$root/usr/bin/mibo" | grep -Ei 'libSDL|libX11|libwayland|libxcb|libpng'; then
  fail "mibo links window or picture libraries"
fi

# What the package holds runs from where it was unpacked.
version_line=$("$root/usr/bin/mibo" --version | head -n 1)
[ "$version_line" = "mibo $version" ] || fail "mibo --version said: $version_line"
# mibo-gen answers --help and --version on standard output, with status 0.
gen_version=$("$root/usr/bin/mibo-gen" --version 2>"$scratch/gen-err.txt") ||
  fail "mibo-gen --version failed"
[ "$gen_version" = "mibo-gen $version" ] || fail "mibo-gen --version said: $gen_version"
"$root/usr/bin/mibo-gen" --help 2>>"$scratch/gen-err.txt" | head -n 1 | grep -q '^usage: mibo-gen ' ||
  fail "mibo-gen --help printed no usage on standard output"
[ -s "$scratch/gen-err.txt" ] && fail "mibo-gen --help or --version wrote to standard error"
demo=$scratch/demo
if ! "$root/usr/bin/mibo-gen" --demo --today=2026-12-20 --out="$demo" >"$scratch/gen.log" 2>&1; then
  fail "mibo-gen --demo: $(cat "$scratch/gen.log")"
fi
if (cd "$demo" && "$root/usr/bin/mibo" --today=2026-12-20 --keys=Q --screen=screen.txt --png=screen.png \
  >"$scratch/run.log" 2>&1); then
  title=$(sed -n 1p "$demo/screen.txt")
  # The title line: the name and version from column 7, today's date from column 32.
  [ "${title:6:15}" = "MIBO! Ver.1.02c" ] || fail "title line: $title"
  [ "${title:31:17}" = "Today : '26/12/20" ] || fail "title line: $title"
  # The demo's period (closing day 20) shows that its files were read.
  grep -q "'26/11/21 ～ '26/12/20" "$demo/screen.txt" || fail "no demo period: $(cat "$demo/screen.txt")"
  # libpng found at run time: the picture is a PNG.
  [ "$(head -c 8 "$demo/screen.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "no PNG from the unpacked mibo"
else
  fail "the unpacked mibo failed on the demo: $(cat "$scratch/run.log")"
fi

lintian "$deb" >"$scratch/lintian.txt" 2>&1
if grep -q '^E: ' "$scratch/lintian.txt"; then
  fail "lintian errors: $(grep '^E: ' "$scratch/lintian.txt")"
fi
grep '^[WE]: ' "$scratch/lintian.txt" >&2

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb"): built, unpacked and run"
