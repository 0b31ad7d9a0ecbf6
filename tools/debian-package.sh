#!/bin/sh
# The Debian source package and the packages built from it.
#   debian-package.sh source [--worktree] [--for-this-release] OUT_DIR [COMMIT]
#       The upstream tarball of COMMIT (HEAD unless given), made by git archive without debian/,
#       as OUT_DIR/tressac_<upstream>.orig.tar.xz, and the source package (.dsc and
#       .debian.tar.xz) with debian/ as committed. --worktree takes the working tree as it is
#       instead (the tracked files and the untracked ones not ignored), for the tests.
#       --for-this-release makes on Debian 12 a backport to it, as Debian's backports are made:
#       a changelog entry <version>~bpo12+1 for bookworm-backports (Debian 12's lintian knows
#       the policy up to 4.6.2 alone, the package follows 4.7.2), and the binary package's
#       lintian overrides left out: Debian 12's lintian calls the tag of AppStream 1.0's check
#       unknown (its AppStream passes the metainfo), and a changelog of two entries is no
#       initial upload.
#   debian-package.sh build DSC BUILD_DIR [DPKG_BUILDPACKAGE_OPTION...]
#       Unpacks DSC in BUILD_DIR and builds the source and binary packages there, unsigned,
#       with dpkg-buildpackage (log BUILD_DIR/build.log, which blhc reads); BUILD_DIR then holds
#       the .dsc, the tarballs, the .debs, the .buildinfo and the .changes.
set -eu

fail() {
    echo "$*" >&2
    exit 1
}

# The release this machine runs, by number.
release() { (. /etc/os-release && echo "${VERSION_ID:-}"); }

# Copies the tree SRC as it is into DIR: what git tracks and what it would track (a file
# deleted but not yet committed is left out), or everything where SRC is no checkout.
export_worktree() {
    mkdir -p "$2"
    if git -C "$1" rev-parse --show-toplevel >/dev/null 2>&1; then
        git -C "$1" ls-files -z --cached --others --exclude-standard |
            (cd "$1" && tar --null -T - --ignore-failed-read -cf -) 2>/dev/null | tar -xf - -C "$2"
    else
        (cd "$1" && tar --exclude=./build --exclude='./build-*' -cf - .) | tar -xf - -C "$2"
    fi
}

# DIR/debian made a backport to Debian 12. The changelog entry is dated a second after the
# entry it backports, so that a commit gives the same package whenever it is built.
make_backport() {
    rm "$1/debian/tressac.lintian-overrides"
    changelog="$1/debian/changelog"
    version=$(dpkg-parsechangelog -l "$changelog" -S Version)
    maintainer=$(dpkg-parsechangelog -l "$changelog" -S Maintainer)
    epoch=$(($(dpkg-parsechangelog -l "$changelog" -S Timestamp) + 1))
    {
        printf '%s (%s~bpo12+1) bookworm-backports; urgency=medium\n\n' \
            "$(dpkg-parsechangelog -l "$changelog" -S Source)" "$version"
        printf '  * Rebuild for bookworm-backports.\n'
        printf '  * Leave out the binary package'"'"'s lintian overrides: neither tag arises\n'
        printf '    here, and Debian 12'"'"'s lintian does not know one of them.\n\n'
        printf ' -- %s  %s\n\n' "$maintainer" "$(LC_ALL=C date -u -R -d "@$epoch")"
        cat "$changelog"
    } >"$changelog.new"
    mv "$changelog.new" "$changelog"
}

source_package() {
    worktree=false this_release=false
    while :; do
        case "${1-}" in
        --worktree) worktree=true ;;
        --for-this-release) this_release=true ;;
        *) break ;;
        esac
        shift
    done
    [ $# -ge 1 ] || fail "usage: $0 source [--worktree] [--for-this-release] OUT_DIR [COMMIT]"
    out=$1 commit=${2:-HEAD}
    top=$(cd "$(dirname "$0")/.." && pwd)
    mkdir -p "$out"
    out=$(cd "$out" && pwd)
    stage=$(mktemp -d "$out/source.XXXXXX")
    if $worktree; then
        export_worktree "$top" "$stage/tree"
    else
        mkdir "$stage/tree"
        git -C "$top" archive --format=tar "$commit" | tar -xf - -C "$stage/tree"
    fi
    name=$(dpkg-parsechangelog -l "$stage/tree/debian/changelog" -S Source)
    version=$(dpkg-parsechangelog -l "$stage/tree/debian/changelog" -S Version)
    upstream=${version%-*}
    dir=$name-$upstream
    orig=$stage/${name}_$upstream.orig.tar.xz
    if $worktree; then
        # As git archive would make it of a commit of this tree.
        mtime=$(git -C "$top" log -1 --format=%ct 2>/dev/null || date +%s)
        tar -C "$stage/tree" --exclude=./debian --sort=name --owner=0 --group=0 \
            --numeric-owner --mtime="@$mtime" --format=pax \
            --pax-option=exthdr.name=%d/PaxHeaders/%f,delete=atime,delete=ctime \
            --transform="s,^\.,$dir," -cf - . | xz -6 -T1 >"$orig"
    else
        git -C "$top" archive --format=tar --prefix="$dir/" "$commit" -- . ':(exclude)debian' |
            xz -6 -T1 >"$orig"
    fi
    mv "$stage/tree" "$stage/$dir"
    ! $this_release || [ "$(release)" != 12 ] || make_backport "$stage/$dir"
    (cd "$stage" && dpkg-source --build "$dir" >dpkg-source.log 2>&1) ||
        { cat "$stage/dpkg-source.log"; fail "dpkg-source could not build the source package"; }
    mv "$orig" "$stage"/*.dsc "$stage"/*.debian.tar.* "$out/"
    rm -rf "$stage"
}

build_packages() {
    [ $# -ge 2 ] || fail "usage: $0 build DSC BUILD_DIR [DPKG_BUILDPACKAGE_OPTION...]"
    dsc=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    build=$2
    shift 2
    rm -rf "$build"
    mkdir -p "$build"
    build=$(cd "$build" && pwd)
    # The tarballs beside the unpacked tree, where dpkg-buildpackage makes the source package
    # again.
    for f in $(awk '/^Files:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $3 }' "$dsc"); do
        cp "$(dirname "$dsc")/$f" "$build/"
    done
    cp "$dsc" "$build/"
    tree=$(sed -n 's/^Source: //p' "$dsc")-$(sed -n 's/^Version: \(.*:\)\{0,1\}\([^-]*\)-.*/\2/p' "$dsc")
    # Unsigned, as made here: dpkg-source's warning of it is left out.
    (cd "$build" && dpkg-source --extract "$(basename "$dsc")" "$tree" >extract.log 2>&1) ||
        { cat "$build/extract.log"; fail "dpkg-source could not unpack $dsc"; }
    rm "$build/extract.log"
    version=$(dpkg-parsechangelog -l "$build/$tree/debian/changelog" -S Version)
    # A backport's .changes carries the changes of the version it backports too.
    case "$version" in
    *~bpo*) set -- -v0 "$@" ;;
    esac
    (cd "$build/$tree" && dpkg-buildpackage -us -uc "$@") >"$build/build.log" 2>&1 ||
        { tail -n 60 "$build/build.log"; fail "dpkg-buildpackage failed (log: $build/build.log)"; }
}

case "${1-}" in
source) shift; source_package "$@" ;;
build) shift; build_packages "$@" ;;
*) fail "usage: $0 source [--worktree] [--for-this-release] OUT_DIR [COMMIT] | build DSC BUILD_DIR [OPTION...]" ;;
esac
