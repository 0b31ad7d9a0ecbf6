#!/bin/sh
# The Debian package, built by cpack into a folder of its own, its control fields and contents,
# and the unpacked program started on a virtual X display.
#   package.sh build CPACK BUILD_DIR WORK_DIR
#   package.sh contents WORK_DIR
#   package.sh starts WORK_DIR
set -eu

app_id=fr.lumparde.tressac
title='Tressac, par Ormelin'

deb() { echo "$1/tressac_1.00_$(dpkg --print-architecture).deb"; }

fail() {
    echo "$*" >&2
    exit 1
}

case "$1" in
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
    [ -n "$(dpkg-deb -f "$pkg" Maintainer)" ] || fail "no maintainer"
    [ -n "$(dpkg-deb -f "$pkg" Description)" ] || fail "no description"
    depends=$(dpkg-deb -f "$pkg" Depends)
    case ", $depends," in
    *", libqt6widgets6 "* | *", libqt6widgets6,"*) ;;
    *) fail "Depends lacks libqt6widgets6: '$depends'" ;;
    esac
    files=$(dpkg-deb -c "$pkg" | awk '$1 !~ /^d/ { print $6 }' | sort)
    expected=$(sort <<END
./usr/bin/tressac
./usr/share/applications/$app_id.desktop
./usr/share/icons/hicolor/16x16/apps/$app_id.png
./usr/share/icons/hicolor/32x32/apps/$app_id.png
./usr/share/metainfo/$app_id.metainfo.xml
END
)
    [ "$files" = "$expected" ] || fail "package holds:
$files"
    icon=$(dpkg-deb --fsys-tarfile "$pkg" | tar -xO "./usr/share/applications/$app_id.desktop" |
        sed -n 's/^Icon=//p')
    [ "$icon" = "$app_id" ] || fail "the desktop entry names the icon '$icon'"
    ;;
starts)
    root="$2/unpacked"
    rm -rf "$root"
    dpkg-deb -x "$(deb "$2")" "$root"
    # Xvfb picks a free display itself and names it once it is ready: no race with other
    # servers started at the same time. -noreset keeps it from resetting between clients.
    fifo="$2/displayfd"
    rm -f "$fifo"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$fifo" &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null || true' EXIT
    read -r display <"$fifo" || true
    [ -n "$display" ] || fail "Xvfb did not start"
    DISPLAY=":$display" env -u QT_QPA_PLATFORM "$0" onscreen "$root/usr/bin/tressac"
    ;;
onscreen)
    # On the display just started: the window must be mapped and carry both icon sizes.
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
    ;;
*) fail "usage: $0 build|contents|starts ..." ;;
esac
