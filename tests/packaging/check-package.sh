#!/bin/sh
# check-package.sh BUILD SOURCE: builds the Debian package from the build
# folder, unpacks it and checks its files and its dependencies.
. "$2/tests/packaging/installed-files.sh"

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
deb=$(ls "$work"/out/korvo_*.deb)
dpkg-deb -x "$deb" "$work/root"
check_files "$work/root/usr"

# Every library the programs link directly belongs to a package the Depends
# field names (the C and C++ runtime included); the libraries those load in
# turn come with their own packages' dependencies.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
status=0
for program in korvo korvo-cli; do
    binary="$work/root/usr/bin/$program"
    for needed in $(objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }'); do
        library=$(ldd "$binary" | awk -v name="$needed" '$1 == name { print $3 }')
        [ -n "$library" ] || continue
        real=$(readlink -f "$library")
        owner=$(dpkg -S "$real" 2>/dev/null || dpkg -S "${real#/usr}" 2>/dev/null || dpkg -S "$library" 2>/dev/null || true)
        owner=${owner%%:*}
        [ -n "$owner" ] || continue
        case ", $depends," in
        *", $owner "* | *", $owner,"* | *", $owner ("*) ;;
        *)
            echo "$program links $library of $owner, which Depends does not name" >&2
            status=1
            ;;
        esac
    done
done
exit $status
