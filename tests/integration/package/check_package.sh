#!/usr/bin/env bash
# Builds the .deb with CPack, unpacks it into a temporary root and checks that
# every file a technician's workstation needs is in place.
set -euo pipefail
build="$1"
work="$(pwd)/package"
rm -rf "$work"
mkdir -p "$work/root" "$work/control"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    exit 1
}
deb=$(ls "$work"/out/*.deb)
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/control"

fail=0
expect() {
    if [ ! -e "$work/root$1" ] && [ ! -L "$work/root$1" ]; then
        echo "missing in package: $1"
        fail=1
    fi
}
for program in brevion-connect brevion-cli brevion-pump-sim; do
    expect "/usr/lib/brevion-connect/$program"
    expect "/usr/bin/$program"
    target=$(readlink "$work/root/usr/bin/$program" || true)
    [ "$target" = "../lib/brevion-connect/$program" ] || { echo "bad link for $program: $target"; fail=1; }
done
for lang in fr gb de es; do
    for file in main.ini login.ini Configuration.ini misc.ini; do
        expect "/usr/lib/brevion-connect/lang/$lang/$file"
    done
done
expect /usr/lib/brevion-connect/installation.ini
expect /usr/share/applications/brevion-connect.desktop
expect /usr/share/icons/hicolor/scalable/apps/brevion-connect.svg

grep -q '^Package: brevion-connect$' "$work/control/control" || { echo "control: wrong package name"; fail=1; }
grep -q 'chmod 2775 /var/lib/brevion-connect' "$work/control/postinst" || { echo "postinst does not create the data folder"; fail=1; }
grep -qx '/usr/lib/brevion-connect/installation.ini' "$work/control/conffiles" || { echo "installation file is not a conffile"; fail=1; }

# The packaged command-line tool runs from the unpacked tree.
"$work/root/usr/lib/brevion-connect/brevion-cli" --version | grep -q '^[0-9]' || { echo "packaged brevion-cli does not run"; fail=1; }

if [ "$fail" -ne 0 ]; then
    echo "package check failed: $deb"
    exit 1
fi
echo "package check passed: $(basename "$deb"), $(find "$work/root" -type f | wc -l) files"
