#!/bin/sh
# The Debian package, as debian/ builds it: the source package made of the working tree, and the
# binary package dpkg-buildpackage builds from it in a folder of its own; its control fields and
# contents, lintian's verdict on the source and binary packages, the software centre's component
# composed from it and what French and other desktops read of it and of the launcher
# (package_locales.py), the unpacked program started on a virtual X display, an install under a
# prefix of the user's own, and a second build of the source package, in another folder and at
# another time, that must give the same bytes.
#   package.sh metainfo METAINFO_FILE
#   package.sh build WORK_DIR
#   package.sh contents WORK_DIR
#   package.sh lintian WORK_DIR
#   package.sh compose WORK_DIR
#   package.sh starts WORK_DIR
#   package.sh prefix CMAKE BUILD_DIR WORK_DIR
#   package.sh again WORK_DIR FIRST_WORK_DIR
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

# The binary package built in WORK_DIR, and the .changes of the whole build.
deb() {
    set -- "$1"/build/tressac_*_"$(dpkg --print-architecture)".deb
    [ $# -eq 1 ] && [ -f "$1" ] || fail "not one package tressac_*.deb: $*"
    echo "$1"
}
changes() {
    set -- "$1"/build/tressac_*_"$(dpkg --print-architecture)".changes
    [ $# -eq 1 ] && [ -f "$1" ] || fail "not one tressac_*.changes: $*"
    echo "$1"
}

# The package tests build with every core, and do not run the build's own tests, which the test
# command runs itself.
build_in() {
    DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" "$packaging" build "$@"
}

fail() {
    echo "$*" >&2
    exit 1
}

packaging="$(cd "$(dirname "$0")/.." && pwd)/tools/debian-package.sh"

# Unpacks the package built in WORK_DIR, or the .deb file given, into DIR.
unpack() {
    rm -rf "$2"
    case "$1" in
    *.deb) dpkg-deb -x "$1" "$2" ;;
    *) dpkg-deb -x "$(deb "$1")" "$2" ;;
    esac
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
    # The working tree this script is in; on Debian 12 a backport, as Debian builds its
    # packages for it (tools/debian-package.sh).
    rm -rf "$2"
    "$packaging" source --worktree --for-this-release "$2/source" >/dev/null
    build_in "$2"/source/*.dsc "$2/build"
    deb "$2" >/dev/null
    ;;
contents)
    pkg=$(deb "$2")
    version=$(dpkg-parsechangelog -l "$(dirname "$pkg")"/tressac-*/debian/changelog -S Version)
    case "$version" in
    1.00-1 | 1.00-1~bpo12+1) ;;
    *) fail "the changelog's version is '$version'" ;;
    esac
    for f in Package=tressac Version="$version" Section=games Priority=optional \
        Architecture="$(dpkg --print-architecture)"; do
        got=$(dpkg-deb -f "$pkg" "${f%%=*}")
        [ "$got" = "${f#*=}" ] || fail "${f%%=*} is '$got', not '${f#*=}'"
    done
    maintainer=$(dpkg-deb -f "$pkg" Maintainer)
    case "$maintainer" in
    ?*' <'?*@?*'>') ;;
    *) fail "the maintainer '$maintainer' is not 'Name <address>'" ;;
    esac
    [ -n "$(dpkg-deb -f "$pkg" Description)" ] || fail "no description"
    # The libraries the program links, and the face the labels are measured with.
    depends=$(dpkg-deb -f "$pkg" Depends)
    for needed in libqt6widgets6 fonts-liberation; do
        case ", $depends," in
        *", $needed "* | *", $needed,"*) ;;
        *) fail "Depends lacks $needed: '$depends'" ;;
        esac
    done
    files=$(dpkg-deb -c "$pkg" | awk '$1 !~ /^d/ { print $6 }' | sort)
    expected=$(
        {
            echo ./usr/games/tressac
            echo ./usr/share/applications/$app_id.desktop
            echo ./usr/share/doc/tressac/changelog.Debian.gz
            echo ./usr/share/doc/tressac/changelog.gz
            echo ./usr/share/doc/tressac/copyright
            # Left out of the backport to Debian 12 (tools/debian-package.sh).
            case "$version" in *~bpo12*) ;; *) echo ./usr/share/lintian/overrides/tressac ;; esac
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
    zcat "$doc/changelog.gz" | head -1 | grep -q '^Tressac 1\.00 ' ||
        fail "the upstream changelog does not start with version 1.00"
    zcat "$doc/changelog.Debian.gz" | head -1 | grep -q "^tressac ($version) " ||
        fail "the Debian changelog does not start with version $version"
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
    # Every tag fails, of any level, the experimental ones included, on the source package and
    # the binary ones alike; the overrides in debian/ are shown, and lintian itself reports one
    # that is no longer used.
    report="$2/lintian.txt"
    status=0
    lintian --info --display-info --display-experimental --pedantic --show-overrides \
        "$(changes "$2")" >"$report" 2>&1 || status=$?
    grep -E '^[A-Z]: ' "$report" | grep -v '^N: ' || true
    [ "$status" -eq 0 ] && ! grep -E '^[A-Z]: ' "$report" | grep -qvE '^[NO]: ' ||
        { cat "$report"; fail "lintian finds fault with the packages (status $status)"; }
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
    # The same source package built again, unpacked in another folder (another name, deeper)
    # and three days ahead of the clock where faketime is at hand: the two binary packages, and
    # their debug symbols, must be the same bytes.
    work=$2 first=$3
    rm -rf "$work"
    clock=
    # As reprotest varies it: the clock alone, not the times files carry.
    if command -v faketime >/dev/null; then clock="env NO_FAKE_STAT=1 faketime -f +3d"; fi
    $clock "$0" build-again "$first"/source/*.dsc "$work/in/another/folder"
    mv "$work/in/another/folder" "$work/build"
    rm -rf "$work/in"
    differ=
    for a in "$first"/build/*.deb; do
        b="$work/build/$(basename "$a")"
        cmp -s "$a" "$b" || differ="$differ $(basename "$a")"
    done
    [ -n "$differ" ] || exit 0
    for name in $differ; do
        if command -v diffoscope >/dev/null; then
            diffoscope --text - "$first/build/$name" "$work/build/$name" >&2 || true
        else
            unpack "$first/build/$name" "$work/first"
            unpack "$work/build/$name" "$work/second"
            diff -rq "$work/first" "$work/second" >&2 || true
            dpkg-deb -c "$first/build/$name" >"$work/first.list"
            dpkg-deb -c "$work/build/$name" >"$work/second.list"
            diff -u "$work/first.list" "$work/second.list" >&2 || true
        fi
    done
    fail "a second build of the source package gives other packages:$differ"
    ;;
build-again)
    build_in "$2" "$3"
    ;;
*) fail "usage: $0 metainfo|build|contents|lintian|compose|starts|prefix|again ..." ;;
esac
