#!/usr/bin/env bash
# The .deb as a user receives it: made by cpack from the build tree,
# unpacked into a scratch root with dpkg -x, its contents and fields
# checked, and the installed brochure started as its desktop entry starts
# it, under Xvfb.
# usage: package.sh build BUILD_DIR SCRATCH
#        package.sh contents SCRATCH
#        package.sh smoke SCRATCH SMOKE_SCRIPT DEMO_DATA
set -euo pipefail

fail() { echo "PACKAGE FAIL: $*" >&2; exit 1; }

app_id=ru.orvento.brochure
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
    dpkg-deb -f "${debs[0]}" >"$scratch/control"
    dpkg -x "${debs[0]}" "$scratch/root"
    echo "package: $(basename "${debs[0]}") unpacked into $scratch/root"
    ;;

contents)
    scratch="$1"
    root="$scratch/root"
    for f in usr/bin/orvento usr/bin/orvento-check \
        usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml \
        usr/share/icons/hicolor/scalable/apps/orvento.svg; do
        [ -f "$root/$f" ] || fail "missing /$f"
    done
    for size in 48 64 128; do
        png="$root/usr/share/icons/hicolor/${size}x${size}/apps/orvento.png"
        [ -f "$png" ] || fail "missing the $size px icon"
        file "$png" | grep -q "PNG image data, $size x $size," || fail "$(file "$png")"
    done

    # Libraries from dpkg-shlibdeps, the fonts by hand.
    depends="$(sed -n 's/^Depends: //p' "$scratch/control")"
    for p in fonts-wine fonts-liberation2 libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo libstdc++6 libc6; do
        echo ", $depends," | grep -q ", $p[ ,]" || fail "Depends lacks $p: $depends"
    done
    grep -q '^Package: orvento$' "$scratch/control" || fail "package name"

    # Nothing points back into the build tree.
    if readelf -d "$root/usr/bin/orvento" | grep -Eq 'RPATH|RUNPATH'; then
        fail "the installed brochure keeps a run path: $(readelf -d "$root/usr/bin/orvento" | grep -E 'RPATH|RUNPATH')"
    fi

    # The desktop entry starts the brochure in the data folder the package makes.
    entry="$root/usr/share/applications/$app_id.desktop"
    path="$(sed -n 's/^Path=//p' "$entry")"
    [ "$path" = /usr/share/orvento/data ] || fail "Path=$path"
    [ -d "$root$path" ] || fail "the package has no data folder $path"
    grep -q '^Icon=orvento$' "$entry" || fail "Icon= is not the installed icon"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
        "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "the metainfo does not launch the desktop entry"
    echo "package: files, icon sizes, Depends, run path, desktop entry: as expected"
    ;;

smoke)
    scratch="$1" smoke="$2" demo="$3"
    root="$scratch/root"
    entry="$root/usr/share/applications/$app_id.desktop"
    exec_line="$(sed -n 's/^Exec=//p' "$entry")"
    path="$(sed -n 's/^Path=//p' "$entry")"
    [ -n "$exec_line" ] && [ -n "$path" ] || fail "the desktop entry lacks Exec= or Path="

    # The agency's files where the package expects them.
    cp "$demo"/* "$root$path/"

    # The entry's command line with the program taken from the scratch root.
    program="${exec_line##* }"
    [ -x "$root/usr/bin/$program" ] || fail "Exec= names $program, not an installed program"
    launcher="$scratch/launch-from-desktop-entry"
    printf '#!/bin/sh\nexec %s%s\n' "${exec_line% *} " "$root/usr/bin/$program" >"$launcher"
    chmod +x "$launcher"
    cat "$launcher"
    unset QT_QPA_PLATFORM # the entry's own choice applies
    exec "$smoke" "$launcher" "$root$path"
    ;;

*)
    fail "unknown step $step"
    ;;
esac
