# The Debian package (scripts/package.sh): everything the install rules put
# under the prefix, with the Debian library packages the programs link as its
# dependencies, found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvo)
set(CPACK_PACKAGE_VENDOR "KORVO")
set(CPACK_PACKAGE_CONTACT "KORVO developers <korvo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "analyse sounds into sinusoidal partials, edit them and play them back")
set(CPACK_PACKAGE_DESCRIPTION "KORVO shows the partials of a sound as lines of frequency over time, edits
them with mouse tools and commands, plays them in real time and reads and
writes SDIF, ATS and other partial files. korvo-cli runs the analysis,
synthesis and formats on the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop menu opens the guide in a browser and asks the MIME database
# about files; both are there on any Debian desktop but are named here.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, shared-mime-info")
# Packing installs what is built and builds nothing (without this CPack would
# build every test and benchmark first); scripts/package.sh builds the
# programs.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
