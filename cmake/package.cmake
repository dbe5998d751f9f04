# `cpack -G DEB` in a build folder: a Debian package of what `cmake --install` puts in place,
# installed under /usr, its library dependencies found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME numbloom)
set(CPACK_PACKAGE_VENDOR "The Numbloom developers")
set(CPACK_PACKAGE_CONTACT "The Numbloom developers <developers@numbloom.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "math game for children of three to seven")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Games proper go to /usr/games; an educational game is where other programs are.
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${NUMBLOOM_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(NUMBLOOM_SYSTEM_FONTS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-sil-andika)
endif()
# The synopsis comes from the summary above; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A child scrolls a wide landscape, picks an activity and answers short
questions by dragging a number or a sign onto a target: counting, comparing
groups, ordering numbers, adding and subtracting within 9, and ten-question
practice tests that win medals. Spoken praise in a boy's or a girl's voice
carries the game; grown-up functions sit behind a parent gate.")
# Folders as every package has them, whatever the umask of the machine that builds.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
