# Sourced by the install and package checks, which take the build and the
# source folder: the files an installed KORVO has, relative to the prefix,
# and a temporary folder $work that goes when the check ends.
set -eu
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

installed_files() {
    echo bin/korvo
    echo bin/korvo-cli
    echo share/applications/org.korvo.Korvo.desktop
    echo share/metainfo/org.korvo.Korvo.metainfo.xml
    echo share/mime/packages/korvo.xml
    echo share/icons/hicolor/scalable/apps/korvo.svg
    for folder in "$source"/data/icons/*x*; do
        echo "share/icons/hicolor/$(basename "$folder")/apps/korvo.png"
    done
    echo share/man/man1/korvo.1
    echo share/man/man1/korvo-cli.1
    echo share/doc/korvo/index.html
    # Every picture the guide shows.
    sed -n 's/.*<img[^>]*src="\([^"]*\)".*/\1/p' "$source/docs/index.html" | sed 's|^|share/doc/korvo/|'
}

# check_files ROOT: every installed file is under ROOT and not empty.
check_files() {
    missing=0
    for file in $(installed_files); do
        if [ ! -s "$1/$file" ]; then
            echo "missing: $file" >&2
            missing=1
        fi
    done
    return $missing
}
