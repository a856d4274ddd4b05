#!/usr/bin/env bash
# Builds the .deb with CPack, unpacks it into a temporary root and checks that
# every file a technician's workstation needs is in place, that the programs are
# stripped and answer --help and --version without a display, and (when lintian
# is installed) that lintian finds no error or warning. Nothing is installed.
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
expect /etc/brevion-connect/installation.ini
# Qt's own dialog texts in the window's language come from Debian's translations.
grep -Eq '^Depends:.*qt6-translations-l10n' "$work/control/control" || { echo "no dependency on qt6-translations-l10n"; fail=1; }
[ ! -e "$work/root/usr/lib/brevion-connect/installation.ini" ] || { echo "installation file still under /usr/lib"; fail=1; }
expect /usr/share/applications/brevion-connect.desktop
expect /usr/share/icons/hicolor/scalable/apps/brevion-connect.svg
for size in 16 32 48 64 128 256; do
    expect "/usr/share/icons/hicolor/${size}x${size}/apps/brevion-connect.png"
    if command -v file >/dev/null; then
        file "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/brevion-connect.png" | grep -q "$size x $size" ||
            { echo "icon of size $size has another size"; fail=1; }
    fi
done
expect /usr/share/doc/brevion-connect/copyright
expect /usr/share/doc/brevion-connect/changelog.gz
expect /usr/share/bash-completion/completions/brevion-cli
for program in brevion-connect brevion-cli brevion-pump-sim; do
    expect "/usr/share/man/man1/$program.1.gz"
    if command -v file >/dev/null; then
        file -L "$work/root/usr/lib/brevion-connect/$program" | grep -q ', stripped' || { echo "$program is not stripped"; fail=1; }
    fi
done
# The module the programs load on first use (Bluetooth, serial ports, the
# credential store) sits beside them, stripped, and brings its libraries along.
expect /usr/lib/brevion-connect/brevion-hardware.so
if command -v file >/dev/null; then
    file -L "$work/root/usr/lib/brevion-connect/brevion-hardware.so" | grep -q ', stripped' ||
        { echo "brevion-hardware.so is not stripped"; fail=1; }
fi
# The same for the network (back office, virtual pumps), the charts of the
# pumps section and the service record's database.
for module in brevion-network brevion-charts brevion-database; do
    expect "/usr/lib/brevion-connect/$module.so"
    if command -v file >/dev/null; then
        file -L "$work/root/usr/lib/brevion-connect/$module.so" | grep -q ', stripped' ||
            { echo "$module.so is not stripped"; fail=1; }
    fi
done
# (The SQLite driver is a plugin Qt Sql loads by name: named by hand; so is
# libqt6svg6, the SVG image plugin that draws the pictures, which the programs
# do not link.)
for dependency in libqt6bluetooth6 libqt6serialport6 libqt6network6 libqt6charts6 libqt6sql6 libqt6sql6-sqlite libqt6svg6; do
    grep -Eq "^Depends:.*\b$dependency\b" "$work/control/control" || { echo "no dependency on $dependency"; fail=1; }
done
# libsodium is linked into the programs: no shared library to load.
for program in brevion-connect brevion-cli brevion-pump-sim; do
    dynamic=$(LC_ALL=C readelf -d "$work/root/usr/lib/brevion-connect/$program")
    ! grep -q 'NEEDED.*libsodium' <<<"$dynamic" || { echo "$program needs the shared libsodium"; fail=1; }
done
grep -q '^Keywords=' "$work/root/usr/share/applications/brevion-connect.desktop" || { echo "desktop entry without Keywords"; fail=1; }
for lang in fr de es; do
    for key in Name GenericName Comment; do
        grep -q "^$key\[$lang\]=" "$work/root/usr/share/applications/brevion-connect.desktop" ||
            { echo "desktop entry without $key[$lang]"; fail=1; }
    done
done
bash -n "$work/root/usr/share/bash-completion/completions/brevion-cli" || { echo "bash completion does not parse"; fail=1; }

grep -q '^Package: brevion-connect$' "$work/control/control" || { echo "control: wrong package name"; fail=1; }
grep -q '^    top=/var/lib/brevion-connect$' "$work/control/postinst" || { echo "postinst does not create the data folder"; fail=1; }
sh -n "$work/control/postinst" || { echo "postinst does not parse"; fail=1; }
# The post-install run for real on a copy of the data folder an older version
# left (folders 2775, a file 0664, a link in place of a folder).
if [ "$(id -u)" -eq 0 ] && getent group users >/dev/null && command -v setpriv >/dev/null; then
    top="$work/var-lib"
    mkdir -p "$top/Kelmor/Data" "$top/Kelmor/Accounts/1000" "$work/elsewhere"
    chmod 2775 "$top" "$top/Kelmor" "$top/Kelmor/Data"
    chmod 700 "$top/Kelmor/Accounts/1000"
    echo customer > "$top/Kelmor/Data/Wait.ini" && chmod 664 "$top/Kelmor/Data/Wait.ini"
    ln -s "$work/elsewhere" "$top/Kelmor/Logs"
    sed "s|^    top=/var/lib/brevion-connect$|    top=$top|" "$work/control/postinst" > "$work/postinst.test"
    sh "$work/postinst.test" configure || { echo "postinst failed"; fail=1; }
    for d in "$top" "$top/Kelmor" "$top/Kelmor/Update" "$top/Kelmor/Logs" "$top/Kelmor/Accounts"; do
        [ "$(stat -c '%a %U %G' "$d")" = "3770 root users" ] || { echo "postinst: $d is $(stat -c '%a %U %G' "$d")"; fail=1; }
    done
    for d in "$top/Kelmor/Data" "$top/Kelmor/Data/Wait" "$top/Kelmor/Data/Stats"; do
        [ "$(stat -c '%a %U %G' "$d")" = "2770 root users" ] || { echo "postinst: $d is $(stat -c '%a %U %G' "$d")"; fail=1; }
    done
    [ "$(stat -c %a "$top/Kelmor/Accounts/1000")" = 700 ] || { echo "postinst: an account's folder was opened"; fail=1; }
    [ "$(stat -c %a "$top/Kelmor/Data/Wait.ini")" = 660 ] || { echo "postinst: a file stays readable by others"; fail=1; }
    [ "$(stat -c %a "$work/elsewhere")" != 3770 ] || { echo "postinst: followed a link"; fail=1; }
fi
grep -qx '/etc/brevion-connect/installation.ini' "$work/control/conffiles" || { echo "installation file is not a conffile"; fail=1; }
[ "$(grep -c . "$work/control/conffiles")" -eq 1 ] || { echo "conffiles lists more than the installation file"; fail=1; }
grep -q '^Recommends:.*\bbluez\b' "$work/control/control" || { echo "control: bluez is not recommended"; fail=1; }
grep -q '^ ' "$work/control/control" || { echo "control: no extended description"; fail=1; }

# The packaged programs run from the unpacked tree, without a display. Their
# output is read whole first: with pipefail, `| grep -q` can stop reading before
# the program's last line and fail it on a closed pipe.
run_packaged() {
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$work/root/usr/lib/brevion-connect/$1" "$2" 2>&1 || true
}
for program in brevion-connect brevion-cli brevion-pump-sim; do
    grep -q "^$program [0-9]" <<<"$(run_packaged "$program" --version)" ||
        { echo "packaged $program --version does not answer"; fail=1; }
done
grep -q '^usage: brevion-connect' <<<"$(run_packaged brevion-connect --help)" ||
    { echo "packaged brevion-connect --help does not answer"; fail=1; }
# The packaged command-line tool finds the module beside itself: a serial port
# that does not exist is the only complaint.
serial=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$work/root/usr/lib/brevion-connect/brevion-cli" \
    --lang gb monitor --device serial:/nonexistent/brevion-tty 2>&1 || true)
grep -q 'Serial port /nonexistent/brevion-tty: ' <<<"$serial" && ! grep -q 'hardware module' <<<"$serial" ||
    { echo "packaged brevion-cli does not reach serial ports through its module: $serial"; fail=1; }
# And it keeps the service record through the database module beside it.
records=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= BREVION_DATA_DIR="$work/data" \
    "$work/root/usr/lib/brevion-connect/brevion-cli" --lang gb record list 2>&1 || true)
[ -s "$work/data/Kelmor/records.sqlite" ] && ! grep -q 'database module' <<<"$records" ||
    { echo "packaged brevion-cli does not keep the service record through its module: $records"; fail=1; }

# lintian on the file itself (CI installs it; elsewhere the check is skipped).
if command -v lintian >/dev/null; then
    if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
        echo "lintian:"
        cat "$work/lintian.log"
        fail=1
    else
        echo "lintian: no error or warning"
    fi
else
    echo "lintian not installed: its check is skipped"
fi

if [ "$fail" -ne 0 ]; then
    echo "package check failed: $deb"
    exit 1
fi
echo "package check passed: $(basename "$deb"), $(find "$work/root" -type f | wc -l) files"
