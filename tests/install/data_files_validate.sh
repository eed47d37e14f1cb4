#!/usr/bin/env bash
# The installed desktop entry, metainfo and manual pages pass their validators, the manual page of
# wavedesk-denoise names every option its --help lists, and the package changelog is of this version.
# A validator that is not installed skips the test (exit 77) and names its Debian package.
# Usage: data_files_validate.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
version=${2:?version}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
share=$prefix/share
fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream man:man-db; do
  command -v "${tool%%:*}" >/dev/null || { echo "SKIP: ${tool%%:*} not found (Debian package ${tool#*:})"; exit 77; }
done

desktop-file-validate "$share/applications/wavedesk.desktop" || fail "wavedesk.desktop does not validate"
grep -qx 'Exec=wavedesk %F' "$share/applications/wavedesk.desktop" || fail "wavedesk.desktop does not pass the files on"
appstreamcli validate --no-net --pedantic "$share/metainfo/org.quellwave.wavedesk.metainfo.xml" ||
  fail "the metainfo does not validate"
grep -q "<release version=\"$version\"" "$share/metainfo/org.quellwave.wavedesk.metainfo.xml" ||
  fail "the metainfo's release is not $version"
for page in wavedesk wavedesk-denoise; do
  # man prints groff's warnings (lines too long, unknown macros) on standard error.
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  zcat "$share/man/man1/$page.1.gz" | grep -q "Quellwave $version" || fail "$page.1 is not of version $version"
done

# Every long option of the tool is described in its page (written there with escaped hyphens).
page=$(zcat "$share/man/man1/wavedesk-denoise.1.gz")
for option in $("$prefix/bin/wavedesk-denoise" --help | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
  grep -qF -- "${option//-/\\-}" <<<"$page" || fail "wavedesk-denoise.1 does not describe $option"
done
zcat "$share/doc/wavedesk/changelog.gz" | head -1 | grep -q "^wavedesk ($version)" ||
  fail "the changelog's first entry is not of version $version"
bash -n "$share/bash-completion/completions/wavedesk-denoise" || fail "the bash completion does not parse"
echo "desktop entry, metainfo and manual pages validate"
