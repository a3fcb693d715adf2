#!/usr/bin/env bash
# The .deb as a user receives it: made by cpack from the build tree,
# checked by lintian, unpacked with dpkg -x for its contents and fields,
# and installed, started from its menu entry, upgraded and removed with
# dpkg in a scratch root.
# usage: package.sh build BUILD_DIR SCRATCH
#        package.sh lintian SCRATCH
#        package.sh contents SCRATCH [hardened]
#        package.sh lifecycle SCRATCH SMOKE_SCRIPT DEMO_DATA
set -euo pipefail

fail() { echo "PACKAGE FAIL: $*" >&2; exit 1; }

# The desktop entry's id, from the build's settings (CTest passes it).
app_id="${ORVENTO_APP_ID:?set by CTest from the build settings}"
data_dir=/usr/local/share/orvento
step="$1"
shift

case "$step" in
build)
    build="$1" scratch="$2"
    rm -rf "$scratch"
    mkdir -p "$scratch"
    cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
        || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
    debs=("$scratch"/out/orvento_*.deb)
    [ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || fail "expected one orvento .deb, found: ${debs[*]}"
    ln -sf "${debs[0]}" "$scratch/orvento.deb"
    dpkg-deb -f "${debs[0]}" >"$scratch/control"
    dpkg -x "${debs[0]}" "$scratch/root"
    echo "package: $(basename "${debs[0]}") unpacked into $scratch/root"
    ;;

lintian)
    scratch="$1"
    # Every tag of severity error or warning fails; the output is the record.
    code=0
    lintian --fail-on error,warning --display-level ">=warning" "$scratch/orvento.deb" \
        >"$scratch/lintian.log" 2>&1 || code=$?
    sed -i '/^running with root privileges/d' "$scratch/lintian.log"
    cat "$scratch/lintian.log"
    [ "$code" = 0 ] && [ ! -s "$scratch/lintian.log" ] || fail "lintian reports errors or warnings (exit code $code)"
    echo "lintian: no error, no warning"
    ;;

contents)
    scratch="$1" hardened="${2:-}"
    root="$scratch/root"
    for f in usr/bin/orvento usr/bin/orvento-check \
        usr/share/man/man1/orvento.1.gz usr/share/man/man1/orvento-check.1.gz \
        usr/share/doc/orvento/copyright usr/share/doc/orvento/changelog.gz usr/share/doc/orvento/data-files.md \
        usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml \
        usr/share/icons/hicolor/scalable/apps/orvento.svg; do
        [ -f "$root/$f" ] || fail "missing /$f"
    done
    for size in 48 64 128; do
        png="$root/usr/share/icons/hicolor/${size}x${size}/apps/orvento.png"
        [ -f "$png" ] || fail "missing the $size px icon"
        file "$png" | grep -q "PNG image data, $size x $size," || fail "$(file "$png")"
    done
    # Site data is not the package's: nothing of it under /usr/local.
    [ ! -e "$root/usr/local" ] || fail "the package ships /usr/local: $(find "$root/usr/local")"

    # Libraries from dpkg-shlibdeps, the fonts by hand.
    depends="$(sed -n 's/^Depends: //p' "$scratch/control")"
    for p in fonts-wine fonts-liberation2 libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo libstdc++6 libc6; do
        echo ", $depends," | grep -q ", $p[ ,]" || fail "Depends lacks $p: $depends"
    done
    grep -q '^Package: orvento$' "$scratch/control" || fail "package name"

    for program in orvento orvento-check; do
        elf="$root/usr/bin/$program"
        # Nothing points back into the build tree.
        if readelf -d "$elf" | grep -E 'RPATH|RUNPATH'; then
            fail "$program keeps a run path"
        fi
        [ "$hardened" = hardened ] || continue
        # The distribution's hardening: PIE, full RELRO with immediate
        # binding, the stack protector, fortified functions.
        # (Read whole first: grep -q ending a pipe early fails it under pipefail.)
        header="$(readelf -h "$elf")" segments="$(readelf -lW "$elf")" dynamic="$(readelf -d "$elf")"
        symbols="$(nm -D "$elf")"
        grep -q 'Type: *DYN' <<<"$header" || fail "$program is not position-independent"
        grep -q GNU_RELRO <<<"$segments" || fail "$program has no RELRO segment"
        grep -q 'BIND_NOW' <<<"$dynamic" || fail "$program is not bound immediately"
        grep -q ' U __stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
        grep -Eq ' U __[a-z_]+_chk@' <<<"$symbols" || fail "$program calls no fortified function"
    done

    # The license is the same everywhere it is stated.
    grep -q '<project_license>MIT</project_license>' "$root/usr/share/metainfo/$app_id.metainfo.xml" \
        || fail "the metainfo's licence is not MIT"
    grep -q '^License: Expat$' "$root/usr/share/doc/orvento/copyright" || fail "the copyright file's licence"
    [ "$(grep -c '<image>' "$root/usr/share/metainfo/$app_id.metainfo.xml")" = 3 ] \
        || fail "the metainfo lacks the three screenshots"

    # The desktop entry starts the brochure in the data folder.
    entry="$root/usr/share/applications/$app_id.desktop"
    path="$(sed -n 's/^Path=//p' "$entry")"
    [ "$path" = "$data_dir" ] || fail "Path=$path"
    grep -q '^Icon=orvento$' "$entry" || fail "Icon= is not the installed icon"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
        "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "the metainfo does not launch the desktop entry"
    echo "package: files, icon sizes, Depends, run path, hardening, licence, desktop entry: as expected"
    ;;

lifecycle)
    scratch="$1" smoke="$2" demo="$3"
    deb="$scratch/orvento.deb"
    root="$scratch/installed"
    rm -rf "$root"
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/usr/local/share"
    : >"$root/var/lib/dpkg/status"
    # The scratch root has no libraries of its own: the dependencies are
    # the host's. The maintainer scripts run on the host with DPKG_ROOT set.
    dpkg_root() {
        dpkg --root="$root" --force-script-chrootless --force-depends --log=/dev/null "$@" >"$scratch/dpkg.log" 2>&1 \
            || { cat "$scratch/dpkg.log" >&2; fail "dpkg $*"; }
    }
    status() { dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${db:Status-Abbrev}' orvento 2>/dev/null || true; }

    # Installed without data: the folder is made, empty, for the group staff.
    dpkg_root -i "$deb"
    [ "$(status)" = "ii " ] || fail "not installed: $(status)"
    [ -d "$root$data_dir" ] || fail "installing made no data folder $data_dir"
    [ "$(stat -c '%a %U:%G' "$root$data_dir")" = "2775 root:staff" ] \
        || fail "data folder: $(stat -c '%a %U:%G' "$root$data_dir")"
    # Removed while empty, the folder goes too.
    dpkg_root -r orvento
    [ ! -e "$root$data_dir" ] || fail "removal left the empty data folder"

    # The agency's files in the folder, then the brochure from its menu entry.
    dpkg_root -i "$deb"
    cp "$demo"/* "$root$data_dir/"
    before="$(cd "$root$data_dir" && find . -type f -exec md5sum {} + | sort)"
    entry="$root/usr/share/applications/$app_id.desktop"
    exec_line="$(sed -n 's/^Exec=//p' "$entry")"
    path="$(sed -n 's/^Path=//p' "$entry")"
    [ "$path" = "$data_dir" ] || fail "Path=$path"
    # The entry's command line, its program taken from the scratch root.
    read -r -a argv <<<"$exec_line"
    [ -x "$root/usr/bin/${argv[0]}" ] || fail "Exec= names ${argv[0]}, not an installed program"
    launcher="$scratch/launch-from-desktop-entry"
    printf '#!/bin/sh\nexec %q' "$root/usr/bin/${argv[0]}" >"$launcher"
    printf ' %q' "${argv[@]:1}" >>"$launcher"
    printf '\n' >>"$launcher"
    chmod +x "$launcher"
    unset QT_QPA_PLATFORM # the program's own choice applies
    "$smoke" "$launcher" "$root$path" || fail "the brochure from its menu entry"
    "$root/usr/bin/orvento-check" "$root$path" >"$scratch/check.log" || fail "orvento-check: $(cat "$scratch/check.log")"

    # Upgrade (the same package again), removal and purge leave the files.
    for action in "-i $deb" "-r orvento" "-P orvento"; do
        # shellcheck disable=SC2086
        dpkg_root $action
        after="$(cd "$root$data_dir" && find . -type f -exec md5sum {} + | sort)"
        [ "$after" = "$before" ] || fail "dpkg $action changed the agency's files"
    done
    [ -z "$(status)" ] || [ "$(status)" = "pn " ] || fail "not purged: $(status)"
    [ ! -e "$root/usr/bin/orvento" ] || fail "removal left /usr/bin/orvento"
    echo "package: installed, started from its menu entry in $data_dir, upgraded, removed and purged;" \
        "the agency's $(echo "$before" | wc -l) files untouched"
    ;;

*)
    fail "unknown step $step"
    ;;
esac
