# Sourced by the scripts that time the release game under /usr/bin/time: checks that tool is
# there, builds `pelmora` in the release tree, and leaves $bin (the executable) and $tmp (a
# scratch folder removed on exit). $name is the calling script's name, for its messages.
if [ ! -x /usr/bin/time ]; then
  echo "$name: needs /usr/bin/time (Debian package time)" >&2
  exit 1
fi
[ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
cmake --build --preset release --target pelmora >/dev/null
bin=build/release/pelmora

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
