# The Debian package, through CPack: the package carries exactly what
# `cmake --install` installs, so the install rules stay the one list of
# files, and dpkg-shlibdeps reads the runtime libraries (SDL2, libpng, the
# C++ runtime) off the built programs. scripts/package.sh builds it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cannonix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Cannonix developers <maintainers@cannonix.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "artillery duel for two players under a moonlit night sky")
# The summary above is the first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Cannonix is an artillery duel for two players at one keyboard: two guns on a
random hillside under a moonlit, star-filled night sky, one shot each in
turn. Aim with an angle and a muzzle speed, mind the wind, and find the enemy
before your men desert. Ten rounds make a set, and every player's results go
into a ranked history.
.
It is a faithful rebuild of a DOS game of the early nineties: text menus, a
16-colour EGA or VGA battlefield, PC-speaker tones, keyboard, mouse and
gamepad. The package also holds cannonix-headless, the same game played by a
script, for tests and bots.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CANNONIX_HOMEPAGE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/strip_like_debian.cmake)
# Folders as Debian expects them, whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
