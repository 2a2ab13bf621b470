#!/usr/bin/env bash
# The Debian package of this build tree, unpacked as dpkg would install it but into a scratch
# root: the files must be where the installed layout puts them, its Depends must name the Qt
# libraries it links, and the unpacked quorvex-batch must classify a sample recording with
# the programs of the package alone.
#
#   deb-package-test.sh SOURCE_DIR BUILD_DIR
#
# Exit status 77 (ctest's SKIP_RETURN_CODE) where cpack or dpkg's tools are missing.
set -euo pipefail
source_dir="$1"
build_dir="$2"

skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || skip "no $tool (cmake; dpkg-dev: scripts/install-deps.sh)"
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/quorvex-deb.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
# quorvex-batch prints its programs' real paths: compare them with the real scratch path.
scratch="$(cd "$scratch" && pwd -P)"
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; echo "FAILED: cpack" >&2; exit 1; }
debs=("$scratch"/package/quorvex_*.deb)
[ -f "${debs[0]}" ] || { cat "$scratch/cpack.log" >&2; echo "FAILED: cpack made no quorvex_*.deb" >&2; exit 1; }
deb="${debs[0]}"
echo "package: $(basename "$deb")"

version="$(sed -n 's/^project(Quorvex VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")"
[ "$(dpkg-deb -f "$deb" Package)" = quorvex ] || fail "Package is $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
  fail "Version is $(dpkg-deb -f "$deb" Version), the project's $version"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no Description"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for library in libqt6core6 libqt6widgets6 libqt6gui6 libqcustomplot2.1-qt6 libhdf5; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library"
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
usr="$root/usr"
programs=(frameactivity colactivity rowactivity unitclust autoclust stimclust freqclust
          intervclust ratecurve freqclust2)
expected=(bin/quorvex bin/quorvex-batch)
for program in "${programs[@]}"; do expected+=("libexec/quorvex/$program"); done
expected+=(share/quorvex/help/gettingstarted.txt share/quorvex/samples/culture_pairs.txt
           share/quorvex/samples/culture_sorter/params.py
           share/applications/quorvex.desktop share/icons/hicolor/scalable/apps/quorvex.svg)
for file in "${expected[@]}"; do
  [ -f "$usr/$file" ] || fail "$file is not in the package"
done
for file in bin/quorvex bin/quorvex-batch libexec/quorvex/unitclust; do
  [ -x "$usr/$file" ] || fail "$file is not executable"
done
for help in "$source_dir"/data/help/*.txt; do
  cmp -s "$help" "$usr/share/quorvex/help/$(basename "$help")" ||
    fail "share/quorvex/help/$(basename "$help") differs from the source"
done
# Nothing of the build tree may travel with the package: no build listing, no absolute path.
if find "$root" -name 'quorvex-batch-programs.txt' | grep -q .; then
  fail "the build listing is in the package"
fi
grep -q '^Exec=quorvex$' "$usr/share/applications/quorvex.desktop" || fail ".desktop Exec"
grep -q '^Icon=quorvex$' "$usr/share/applications/quorvex.desktop" || fail ".desktop Icon"
[ "$failed" -eq 0 ] || exit 1

# The unpacked quorvex-batch, started from a folder outside the build tree with PATH and the
# exchange variable pointing nowhere near it, must name and start the package's programs.
cd "$scratch"
run_env=(env -u QUORVEX_EXCHANGE_DIR PATH=/usr/bin:/bin HOME="$scratch/home"
         QT_QPA_PLATFORM=offscreen QUORVEX_SEED=1)
listed="$("${run_env[@]}" "$usr/bin/quorvex-batch" --print-programs)"
echo "$listed"
[ "$(wc -l <<<"$listed")" -eq "${#programs[@]}" ] || fail "not every program is listed"
while IFS=$'\t' read -r name path; do
  [ "$path" = "$usr/libexec/quorvex/$name" ] || fail "$name is taken from $path"
done <<<"$listed"

out="$scratch/out"
status=0
"${run_env[@]}" "$usr/bin/quorvex-batch" --pairs "$usr/share/quorvex/samples/planted_responses_pairs.txt" \
  --set toff=0.5 --run unitclust --out "$out" || status=$?
[ "$status" -eq 0 ] || fail "quorvex-batch exited with $status"
for file in spikes.tvn stim.tvn param.tvn psthm.data param.data Classes/psthist.txt \
            figures/unitclust/figure-1.png unitclust.log; do
  [ -s "$out/$file" ] || fail "the run left no $file"
done
[ "$(tail -c 8 "$out/param.tvn")" = "3.000000" ] || fail "param.tvn carries no completion mark"
[ "$failed" -eq 0 ] || exit 1
echo "PASSED: package layout, Depends and a run of the unpacked quorvex-batch"
