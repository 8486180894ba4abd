#!/bin/sh
# check-guide.sh SOURCE: the user guide has no broken link and no missing
# picture: every picture and every page it links to is in docs/, and every
# link within the page leads to an anchor of it.
set -eu
docs="$1/docs"
guide="$docs/index.html"
status=0
attributes() {  # attributes NAME: the values of NAME="..." in the guide
    grep -o "$1=\"[^\"]*\"" "$guide" | sed "s/^$1=\"\\(.*\\)\"$/\\1/"
}
for picture in $(attributes src); do
    if [ ! -s "$docs/$picture" ]; then
        echo "missing picture: $picture" >&2
        status=1
    fi
done
pictures=$(grep -c '<img ' "$guide")
[ "$pictures" -gt 0 ] || { echo "the guide shows no picture" >&2; status=1; }
for link in $(attributes href); do
    case "$link" in
    http://* | https://* | mailto:*) ;;
    \#*)
        if ! grep -q "id=\"${link#\#}\"" "$guide"; then
            echo "broken link within the page: $link" >&2
            status=1
        fi
        ;;
    *)
        if [ ! -e "$docs/${link%%#*}" ]; then
            echo "broken link: $link" >&2
            status=1
        fi
        ;;
    esac
done
exit $status
