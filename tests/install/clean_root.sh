#!/bin/bash
# A clean Debian 12 root for the install test, the way a school's administrator has one:
# a debootstrap minbase from the Debian mirror this machine's apt uses.
#
#   clean_root.sh up ROOT       a fresh root at ROOT (from the cached minbase), its apt
#                                sources those of this machine, /proc, /dev and the X socket
#                                folder bound into it
#   clean_root.sh install ROOT DEB...   apt-get install of the given packages inside ROOT
#   clean_root.sh run ROOT FOLDER SCRIPT  the shell commands SCRIPT as root inside ROOT, in
#                                FOLDER (apt-get and dpkg as an administrator types them)
#   clean_root.sh purge ROOT PACKAGE... apt-get purge inside ROOT
#   clean_root.sh down ROOT     unbinds everything under ROOT and removes it
#
# The minbase is made once per machine and kept as a tarball under /var/cache/mojitan, and
# so are the Debian packages apt fetches inside the root (a second run downloads nothing).
# Needs root (debootstrap, chroot, mount).
set -euo pipefail

CACHE=${MOJITAN_ROOT_CACHE:-/var/cache/mojitan/clean-root}
SUITE=bookworm
MINBASE=$CACHE/$SUITE-minbase-$(dpkg --print-architecture).tar.gz

die() { echo "clean_root: $*" >&2; exit 1; }

# The first Debian mirror of this machine's apt sources (one-line and deb822 forms).
debian_mirror() {
    local files=() f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && files+=("$f")
    done
    [ ${#files[@]} -gt 0 ] || return 1
    awk -v suite="$SUITE" '
        /^[ \t]*#/ { next }
        $1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /=/ && $i !~ /\]$/) break
                      if ($(i + 1) == suite) { print $i; exit } next }
        /^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) found = 1 }
        /^[ \t]*$/ { if (found && uri != "") { print uri; exit } uri = ""; found = 0 }
        END { if (found && uri != "") print uri }' "${files[@]}" | head -n 1
}

make_minbase() {
    local mirror work
    mirror=$(debian_mirror) || true
    [ -n "$mirror" ] || die "no Debian $SUITE mirror in /etc/apt/sources.list*"
    mkdir -p "$CACHE"
    work=$(mktemp -d "$CACHE/make.XXXXXX")
    echo "clean_root: debootstrap --variant=minbase $SUITE from $mirror (once per machine)"
    if ! debootstrap --variant=minbase "$SUITE" "$work/root" "$mirror" >"$work/debootstrap.log" 2>&1; then
        tail -n 20 "$work/debootstrap.log" >&2
        rm -rf "$work"
        die "debootstrap failed"
    fi
    rm -rf "$work/root/var/cache/apt/archives/"*.deb "$work/root/var/lib/apt/lists/"*_Packages
    tar -C "$work/root" -czf "$work/minbase.tar.gz" .
    mv "$work/minbase.tar.gz" "$MINBASE"
    rm -rf "$work"
}

bind() {  # bind SOURCE TARGET
    mkdir -p "$2"
    mountpoint -q "$2" || mount --bind "$1" "$2"
}

in_root() {
    local root=$1; shift
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
        LANG=C.UTF-8 "$@"
}

up() {
    local root=$1
    [ "$(id -u)" = 0 ] || die "needs root"
    mkdir -p "$CACHE"
    if [ ! -f "$MINBASE" ]; then  # one run makes it, the others wait for it
        exec 9>"$CACHE/minbase.lock"
        flock 9
        [ -f "$MINBASE" ] || make_minbase
        exec 9>&-
    fi
    down "$root"
    mkdir -p "$root"
    tar -C "$root" -xzf "$MINBASE"
    # The same Debian sources as this machine.
    rm -f "$root/etc/apt/sources.list"
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && cp "$f" "$root/etc/apt/${f#/etc/apt/}"
    done
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
    mkdir -p "$CACHE/archives/partial"
    bind "$CACHE/archives" "$root/var/cache/apt/archives"
    bind /proc "$root/proc"
    bind /dev "$root/dev"
    mkdir -p /tmp/.X11-unix
    bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    # apt must keep what it fetched for the next run.
    echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$root/etc/apt/apt.conf.d/90keep-downloads"
    # The administrator answers apt's questions with yes.
    echo 'APT::Get::Assume-Yes "true";' >"$root/etc/apt/apt.conf.d/90assume-yes"
    # No service starts inside the root (a scheduler would take this machine's ports); the
    # test starts what it needs itself, as the PC's init system would.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    in_root "$root" apt-get update -qq
}

install_packages() {
    local root=$1; shift
    mkdir -p "$root/tmp/packages"
    cp "$@" "$root/tmp/packages/"
    # As the README tells the administrator: apt-get install ./<file>.deb in their folder.
    local debs="" d
    for d in "$@"; do debs="$debs ./$(basename "$d")"; done
    # Roots of other runs share the package cache: one apt at a time fills it.
    exec 9>"$CACHE/archives.lock"
    flock 9
    in_root "$root" /bin/sh -c "cd /tmp/packages && apt-get install -y -q $debs"
    exec 9>&-
    rm -rf "$root/tmp/packages"
}

run_script() {
    local root=$1 folder=$2 script=$3
    exec 9>"$CACHE/archives.lock"
    flock 9
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
        LANG=C.UTF-8 HOME=/root /bin/sh -ec "cd '$folder'
$script"
    exec 9>&-
}

purge_packages() {
    local root=$1; shift
    in_root "$root" apt-get purge -y -q "$@"
}

down() {
    local root=$1 m
    [ -e "$root" ] || return 0
    # Deepest mounts first.
    while read -r m; do umount -l "$m" || true; done < <(awk -v r="$(readlink -f "$root")/" \
        'index($2 "/", r) == 1 { print $2 }' /proc/self/mounts | sort -r)
    if awk -v r="$(readlink -f "$root")/" 'index($2 "/", r) == 1 { found = 1 } END { exit !found }' /proc/self/mounts; then
        die "still mounted under $root"
    fi
    rm -rf --one-file-system "$root"
}

command=${1:-}; shift || true
case "$command" in
    up) up "$@" ;;
    install) install_packages "$@" ;;
    purge) purge_packages "$@" ;;
    run) run_script "$@" ;;
    down) down "$@" ;;
    mirror) debian_mirror ;;
    *) die "usage: clean_root.sh up|install|run|purge|down ROOT [...]" ;;
esac
