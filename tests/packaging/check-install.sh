#!/bin/sh
# check-install.sh BUILD SOURCE: installs into a temporary DESTDIR and checks
# the files, the validators and the MIME lookup of our two partial formats.
. "$2/tests/packaging/installed-files.sh"

DESTDIR="$work/root" cmake --install "$build" --prefix /usr/local >/dev/null
prefix="$work/root/usr/local"
check_files "$prefix"

desktop-file-validate "$prefix/share/applications/org.korvo.Korvo.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.korvo.Korvo.metainfo.xml" >/dev/null
grep -q '^Exec=korvo %F$' "$prefix/share/applications/org.korvo.Korvo.desktop"

# The desktop's lookup (gio, as xdg-mime uses on GNOME) with only our XML
# added to a private data folder.
data="$work/data"
mkdir -p "$data/mime/packages"
cp "$prefix/share/mime/packages/korvo.xml" "$data/mime/packages/"
update-mime-database "$data/mime" >/dev/null
files="$work/files"
mkdir -p "$files"
# Content decides, not the name: files without an extension, in both byte
# orders for ATS, beside the real extensions.
printf 'SDIF\000\000\000\010' >"$files/partials.sdif"
printf 'SDIF\000\000\000\010' >"$files/sdif-without-extension"
printf '\100\136\300\000\000\000\000\000' >"$files/big-endian-ats"
printf '\000\000\000\000\000\300\136\100' >"$files/little-endian-ats"
cp "$files/big-endian-ats" "$files/partials.ats"
type_of() {
    XDG_DATA_HOME="$data" XDG_DATA_DIRS="$data:/usr/share" XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$1"
}
status=0
for case in partials.sdif:application/x-sdif sdif-without-extension:application/x-sdif \
            partials.ats:application/x-ats big-endian-ats:application/x-ats little-endian-ats:application/x-ats; do
    file=${case%%:*}
    want=${case#*:}
    got=$(type_of "$files/$file")
    if [ "$got" != "$want" ]; then
        echo "$file: xdg-mime answers '$got', not $want" >&2
        status=1
    fi
done
exit $status
