#!/bin/sh
# The Debian package, built by cpack into a folder of its own: its control fields and contents,
# lintian's verdict, the software centre's component composed from it and what French and other
# desktops read of it and of the launcher (package_locales.py), the unpacked program
# started on a virtual X display, an install under a prefix of the user's own, and a second
# build from another folder that must give the same bytes.
#   package.sh metainfo METAINFO_FILE
#   package.sh build CPACK BUILD_DIR WORK_DIR
#   package.sh contents WORK_DIR
#   package.sh lintian WORK_DIR [sanitized]
#   package.sh compose WORK_DIR
#   package.sh starts WORK_DIR
#   package.sh prefix CMAKE BUILD_DIR WORK_DIR
#   package.sh again CMAKE CPACK SOURCE_DIR BUILD_DIR WORK_DIR FIRST_WORK_DIR
set -eu

app_id=fr.lumparde.tressac
title='Tressac, par Ormelin'

# Whether a hint of appstreamcli's, given as its tag and its value, is accepted. The game has no
# homepage yet, and a made-up address would be worse than none: AppStream 1.0 warns of the
# missing one. The developer block came with AppStream 1.0; the 0.16 tools know only the
# deprecated tag it replaces and call the block unknown, as information.
accepted() {
    case "$1" in
    url-homepage-missing | asv-url-homepage-missing) [ -z "$2" ] ;;
    unknown-tag | asv-unknown-tag)
        [ "$2" = developer ] && appstreamcli --version | grep -q 'version: 0\.' ;;
    *) false ;;
    esac
}

# The hints, a line each as tag and value, that accepted() refuses.
refused() {
    while read -r tag value; do
        [ -z "$tag" ] || accepted "$tag" "$value" || echo "$tag $value"
    done
}

# lintian overrides a tag only where it knows it: Debian 12's calls the override an error.
lintian_knows() { lintian-explain-tags "$1" >/dev/null 2>&1; }
lintian_override=appstream-metadata-validation-failed

deb() { echo "$1/tressac_1.00_$(dpkg --print-architecture).deb"; }

fail() {
    echo "$*" >&2
    exit 1
}

unpack() {
    rm -rf "$2"
    dpkg-deb -x "$(deb "$1")" "$2"
}

# Xvfb picks a free display itself and names it once it is ready: no race with other servers
# started at the same time. -noreset keeps it from resetting between clients.
start_xvfb() {
    fifo="$1/displayfd"
    rm -f "$fifo"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$fifo" &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null || true' EXIT
    read -r display <"$fifo" || true
    [ -n "$display" ] || fail "Xvfb did not start"
}

case "$1" in
metainfo)
    status=0
    report=$(appstreamcli validate --no-net --pedantic --no-color "$2" 2>&1) || status=$?
    echo "$report"
    hints=$(echo "$report" | sed -n 's/^[EWIP]: [^ ]*: \([^ ]*\)\( \([^ ]*\)\)\{0,1\}.*/\1 \3/p')
    others=$(echo "$hints" | refused)
    [ -z "$others" ] || fail "the metainfo has hints: $others"
    # AppStream 1.0 fails validation on any warning, the accepted one included.
    [ "$status" -eq 0 ] || [ -n "$hints" ] || fail "appstreamcli validate failed (status $status)"
    ;;
build)
    rm -rf "$4"
    mkdir -p "$4"
    "$2" -G DEB --config "$3/CPackConfig.cmake" -B "$4" >"$4/cpack.log" 2>&1 ||
        { cat "$4/cpack.log"; fail "cpack failed"; }
    [ -f "$(deb "$4")" ] || fail "no $(deb "$4")"
    ;;
contents)
    pkg=$(deb "$2")
    for f in Package=tressac Version=1.00 Section=games Architecture="$(dpkg --print-architecture)"; do
        got=$(dpkg-deb -f "$pkg" "${f%%=*}")
        [ "$got" = "${f#*=}" ] || fail "${f%%=*} is '$got', not '${f#*=}'"
    done
    maintainer=$(dpkg-deb -f "$pkg" Maintainer)
    case "$maintainer" in
    ?*' <'?*@?*'>') ;;
    *) fail "the maintainer '$maintainer' is not 'Name <address>'" ;;
    esac
    [ -n "$(dpkg-deb -f "$pkg" Description)" ] || fail "no description"
    depends=$(dpkg-deb -f "$pkg" Depends)
    case ", $depends," in
    *", libqt6widgets6 "* | *", libqt6widgets6,"*) ;;
    *) fail "Depends lacks libqt6widgets6: '$depends'" ;;
    esac
    files=$(dpkg-deb -c "$pkg" | awk '$1 !~ /^d/ { print $6 }' | sort)
    expected=$(
        {
            echo ./usr/games/tressac
            echo ./usr/share/applications/$app_id.desktop
            echo ./usr/share/doc/tressac/changelog.gz
            echo ./usr/share/doc/tressac/copyright
            ! lintian_knows $lintian_override || echo ./usr/share/lintian/overrides/tressac
            echo ./usr/share/man/man6/tressac.6.gz
            echo ./usr/share/metainfo/$app_id.metainfo.xml
            for size in 16 32 48 64 128 256; do
                echo ./usr/share/icons/hicolor/${size}x$size/apps/$app_id.png
            done
        } | sort
    )
    [ "$files" = "$expected" ] || fail "package holds:
$files"

    root="$2/contents"
    unpack "$2" "$root"
    entry="$root/usr/share/applications/$app_id.desktop"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ "$icon" = "$app_id" ] || fail "the desktop entry names the icon '$icon'"
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    [ "$exec_line" = /usr/games/tressac ] || fail "the desktop entry starts '$exec_line'"
    grep -q '^Keywords=.' "$entry" || fail "the desktop entry has no keywords"
    file "$root/usr/games/tressac" | grep -q ', stripped' || fail "the program is not stripped"
    doc="$root/usr/share/doc/tressac"
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
        "$doc/copyright" || fail "the copyright file is not in the machine-readable format"
    grep -q '^License: GPL-3+$' "$doc/copyright" || fail "the copyright file names no GPL-3+"
    zcat "$doc/changelog.gz" | head -1 | grep -q '^tressac (1\.00) ' ||
        fail "the changelog does not start with version 1.00"
    zcat "$root/usr/share/man/man6/tressac.6.gz" | grep -q '^\.TH TRESSAC 6 ' ||
        fail "the manual page is not in section 6"

    # Each larger icon is its drawing with every pixel made a square: no blur between them.
    icons="$root/usr/share/icons/hicolor"
    for enlargement in 16:3 32:2 32:4 32:8; do
        drawn=${enlargement%:*}
        factor=${enlargement#*:}
        size=$((drawn * factor))
        got="$icons/${size}x$size/apps/$app_id.png"
        file "$got" | grep -q "PNG image data, $size x $size," ||
            fail "the ${size}x$size icon is $(file -b "$got")"
        differing=$(convert "$icons/${drawn}x$drawn/apps/$app_id.png" -sample "$((factor * 100))%" \
            png:- | compare -metric AE - "$got" null: 2>&1) || true
        [ "$differing" = 0 ] ||
            fail "the ${size}x$size icon is not the $drawn-pixel drawing enlarged $factor times ($differing pixels differ)"
    done
    ;;
lintian)
    # Errors and warnings fail; information and pedantic tags are shown, and fail only where
    # they speak of the program's hardening.
    report="$2/lintian.txt"
    status=0
    lintian --display-info --pedantic --show-overrides --fail-on error,warning "$(deb "$2")" \
        >"$report" 2>&1 || status=$?
    grep -E '^[EWIPXO]: ' "$report" || true
    [ "$status" -eq 0 ] && ! grep -qE '^[EW]: ' "$report" ||
        { cat "$report"; fail "lintian rejects the package (status $status)"; }
    # Built with dpkg-buildflags' hardening and stripped as dh_strip strips, the program raises
    # none of the tags, informational as they are, that tell of less; a build with the
    # sanitizers alone leaves the fortified functions out (cmake/buildflags.cmake).
    unhardened=$(grep -E '^[EWIPX]: [^ ]* (hardening-|binary-has-unneeded-section )' "$report" |
        { [ "${3-}" = sanitized ] && grep -v ' hardening-no-fortify-functions ' || cat; }) || true
    [ -z "$unhardened" ] || fail "the program is not built or stripped as Debian's are: $unhardened"
    overridden=$(sed -n 's/^O: [^ ]* \([^ ]*\).*/\1/p' "$report" | sort -u)
    [ -z "$overridden" ] || [ "$overridden" = $lintian_override ] ||
        fail "lintian overrides more than $lintian_override: $overridden"
    ;;
compose)
    root="$2/compose-root"
    out="$2/compose"
    unpack "$2" "$root"
    rm -rf "$out"
    appstreamcli compose --no-net --no-color --print-report=full --origin=tressac \
        --prefix=/usr --result-root="$out" --hints-dir="$out/hints" "$root" ||
        fail "appstreamcli compose did not accept the component"
    others=$(awk '/^ *- tag: / { if (t != "") print t, v; t = $3; v = "" }
                  /^ *hint: / { v = $2 }
                  END { if (t != "") print t, v }' "$out/hints/tressac.hints.yaml" | refused)
    [ -z "$others" ] ||
        { cat "$out/hints/tressac.hints.yaml"; fail "appstreamcli compose left hints: $others"; }
    catalog=$(zcat "$out/usr/share/swcatalog/xml/tressac.xml.gz")
    echo "$catalog" | grep -q "<id>$app_id</id>" || fail "the catalog lacks $app_id"
    echo "$catalog" | grep -q '<icon type="cached" width="64" height="64">' ||
        fail "the catalog has no 64-pixel icon"
    # French to a French desktop, English to the others, in the launcher and the catalog.
    /usr/bin/python3 "$(dirname "$0")/package_locales.py" \
        "$root/usr/share/applications/$app_id.desktop" "$out/usr/share/swcatalog/xml/tressac.xml.gz" ||
        fail "the desktop entry or the catalog shows a language the wrong texts"
    ;;
starts)
    root="$2/unpacked"
    unpack "$2" "$root"
    wm_class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/$app_id.desktop")
    start_xvfb "$2"
    DISPLAY=":$display" env -u QT_QPA_PLATFORM "$0" onscreen "$root/usr/games/tressac" "$wm_class"
    ;;
onscreen)
    # On the display just started: the window must be mapped, carry both icon sizes, and have
    # the class the desktop entry names, so that a dock groups it with its launcher.
    "$2" &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true' EXIT
    tries=0
    while :; do
        state=$(xwininfo -name "$title" 2>/dev/null | sed -n 's/^ *Map State: //p')
        icons=$(xprop -name "$title" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' |
            sort | tr '\n' ' ')
        [ "$state" = IsViewable ] && [ "$icons" = "Icon (16 x 16) Icon (32 x 32) " ] && break
        kill -0 "$pid" 2>/dev/null || fail "tressac ended before showing its window"
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] || fail "no window '$title' with its icon (map state '$state', icons '$icons')"
        sleep 0.05
    done
    class=$(xprop -name "$title" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
    [ -n "$3" ] && [ "$class" = "$3" ] ||
        fail "the window's class is '$class', the desktop entry's StartupWMClass '$3'"
    ;;
prefix)
    # As the README installs it: under ~/.local the program goes to bin, on the PATH, and the
    # launcher names it there.
    prefix="$4/home/.local"
    rm -rf "$4"
    "$2" --install "$3" --prefix "$prefix" >"$4.log" 2>&1 || { cat "$4.log"; fail "cmake --install failed"; }
    [ -x "$prefix/bin/tressac" ] || fail "no program $prefix/bin/tressac"
    [ ! -e "$prefix/games" ] || fail "a games folder under $prefix"
    entry="$prefix/share/applications/$app_id.desktop"
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    [ "$exec_line" = "$prefix/bin/tressac" ] || fail "the desktop entry starts '$exec_line'"
    out=$(desktop-file-validate "$entry" 2>&1) || true
    [ -z "$out" ] || fail "the installed desktop entry: $out"
    [ -f "$prefix/share/man/man6/tressac.6.gz" ] || fail "no manual page under $prefix"
    ;;
again)
    # The same sources copied to another folder, configured as the first build and packaged:
    # the two packages must be the same bytes. The copy keeps the same path below its folder,
    # so the two builds differ in where they are and when, and in nothing else.
    cmake=$2 cpack=$3 src=$4 build=$5 work=$6 first=$7
    rm -rf "$work"
    mkdir -p "$work"
    copy="$work/copy"
    mkdir -p "$copy$src"
    if git -C "$src" rev-parse --show-toplevel >/dev/null 2>&1; then
        git -C "$src" ls-files -z --cached --others --exclude-standard |
            (cd "$src" && tar --null -T - --ignore-failed-read -cf -) 2>/dev/null |
            tar -xf - -C "$copy$src"
    else
        (cd "$src" && tar --exclude="./$(basename "$build")" -cf - .) | tar -xf - -C "$copy$src"
    fi
    cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
    epoch=$(sed -n 's/.*SOURCE_DATE_EPOCH} \([0-9]*\))$/\1/p' "$build/CPackSourceDate.cmake" 2>/dev/null) || true
    [ -n "$epoch" ] || fail "the first build has no SOURCE_DATE_EPOCH"
    log="$work/build.log"
    SOURCE_DATE_EPOCH=$epoch "$cmake" -S "$copy$src" -B "$copy$build" \
        -DCMAKE_BUILD_TYPE="$(cache CMAKE_BUILD_TYPE)" -DCMAKE_CXX_FLAGS="$(cache CMAKE_CXX_FLAGS)" \
        -DTRESSAC_PACKAGE_MAINTAINER="$(cache TRESSAC_PACKAGE_MAINTAINER)" >"$log" 2>&1 &&
        "$cmake" --build "$copy$build" --parallel "$(nproc)" \
            --target tressac desktop_icons documentation >>"$log" 2>&1 ||
        { tail -40 "$log"; fail "the second build failed"; }
    "$0" build "$cpack" "$copy$build" "$work/package"
    a=$(deb "$first")
    b=$(deb "$work/package")
    cmp -s "$a" "$b" && exit 0
    unpack "$first" "$work/first"
    unpack "$work/package" "$work/second"
    echo "differing files:" >&2
    diff -rq "$work/first" "$work/second" >&2 || true
    for part in control md5sums; do
        dpkg-deb -I "$a" "$part" >"$work/first.$part" 2>&1 || true
        dpkg-deb -I "$b" "$part" >"$work/second.$part" 2>&1 || true
        diff -u "$work/first.$part" "$work/second.$part" >&2 || true
    done
    dpkg-deb -c "$a" >"$work/first.list"
    dpkg-deb -c "$b" >"$work/second.list"
    diff -u "$work/first.list" "$work/second.list" >&2 || true
    fail "a second build from $copy$src gives another package: $b differs from $a"
    ;;
*) fail "usage: $0 build|contents|lintian|compose|starts|prefix|again ..." ;;
esac
