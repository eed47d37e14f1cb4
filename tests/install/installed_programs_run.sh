#!/usr/bin/env bash
# The programs installed into a fresh prefix run from there alone, in an empty environment: both
# --version texts, the GUI's --help without a display, and a split; nothing they load comes from the
# build folder. With MOVE_BUILD_AWAY=1 the build folder is moved away (and back at the end) once
# installed, as the package script runs it. Usage: installed_programs_run.sh BUILD_DIR VERSION [windowed: ON|OFF]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
version=${2:?version}
windowed=${3:-ON}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
if [ "${MOVE_BUILD_AWAY:-0}" = 1 ]; then
  mv "$build" "$build.away"
  trap 'mv "$build.away" "$build"; rm -rf "$work"' EXIT
fi
fail() { echo "FAIL: $*" >&2; exit 1; }
# Runs a program from the prefix with nothing inherited, not even PATH or DISPLAY.
run() { env -i PATH=/usr/bin:/bin "$@"; }

programs=("$prefix/bin/wavedesk-denoise")
[ "$windowed" = ON ] && programs+=("$prefix/bin/wavedesk")
for program in "${programs[@]}"; do
  [ -x "$program" ] || fail "$program is not installed"
  runpath=$(readelf -d "$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [[ $runpath == '$ORIGIN/'* && $runpath != *:* ]] || fail "$program has the run path '$runpath', not one relative to it"
  # Every library it loads is found, and none of them in the build folder.
  loaded=$(run ldd "$program")
  ! grep -q 'not found' <<<"$loaded" || fail "$program misses libraries: $(grep 'not found' <<<"$loaded")"
  ! grep -qF "$build" <<<"$loaded" || fail "$program loads from the build folder: $(grep -F "$build" <<<"$loaded")"
  grep -q "libqwcore.so.* => $prefix/" <<<"$loaded" || fail "$program does not load the installed libqwcore"
done

[ "$(run "$prefix/bin/wavedesk-denoise" --version)" = "wavedesk-denoise (Quellwave) $version" ] ||
  fail "wavedesk-denoise --version says '$(run "$prefix/bin/wavedesk-denoise" --version)'"
if [ "$windowed" = ON ]; then
  [ "$(run "$prefix/bin/wavedesk" --version)" = "wavedesk (Quellwave) $version" ] ||
    fail "wavedesk --version says '$(run "$prefix/bin/wavedesk" --version 2>&1)'"
  run "$prefix/bin/wavedesk" --help | grep -q '^Usage: wavedesk ' || fail "wavedesk --help prints no usage"
fi

# A split of a second of 16-bit mono noise at 22050 Hz: both outputs complete, the input's size.
{ printf 'RIFF\x68\xac\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x22\x56\x00\x00\x44\xac\x00\x00\x02\x00\x10\x00'
  printf 'data\x44\xac\x00\x00'; head -c 44100 /dev/urandom; } >"$work/input.wav"
(cd "$work" && run "$prefix/bin/wavedesk-denoise" --quiet input.wav coherent.wav noise.wav) || fail "the split failed"
for output in coherent noise; do
  [ "$(stat -c %s "$work/$output.wav")" = "$(stat -c %s "$work/input.wav")" ] || fail "$output.wav is not the input's size"
done
echo "installed programs run from $prefix"
