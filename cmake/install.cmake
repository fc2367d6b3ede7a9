# What `cmake --install` puts where, by the GNU directory names: both
# programs in bin/ (the headless host is a command of its own for scripts
# and bots, with its own manual page, not a helper of the window host, so it
# does not belong in libexec/), the menu entry, icons and metadata under
# share/, the manual pages in section 6 (games), the README and the
# copyright notice in the documentation folder.
include(GNUInstallDirs)

set(CANNONIX_HOMEPAGE "https://cannonix.org" CACHE STRING "The game's home page, named in its metadata")
set(CANNONIX_PICTURES_URL "${CANNONIX_HOMEPAGE}/screenshots" CACHE STRING
    "Where the screenshots of docs/screenshots/ are published, named in the metadata")
set(CANNONIX_RELEASE_DATE 2026-12-21)

install(TARGETS cannonix-headless RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET cannonix)
  install(TARGETS cannonix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The menu starts the program by its full path, so that any prefix works,
# and with the option that keeps the files in the user's data folder. The
# path is written when installing, so that `cmake --install --prefix` and
# the package's own prefix are followed too.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(exec_path "${CMAKE_INSTALL_BINDIR}/cannonix")
else()
  set(exec_path "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/cannonix")
endif()
install(CODE "
  set(CANNONIX_ID ${CANNONIX_ID})
  set(CANNONIX_DESKTOP_EXEC \"${exec_path}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/data/${CANNONIX_ID}.desktop.in\"
                 \"${CMAKE_BINARY_DIR}/${CANNONIX_ID}.desktop\" @ONLY)")
install(FILES ${CMAKE_BINARY_DIR}/${CANNONIX_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(data/${CANNONIX_ID}.metainfo.xml.in ${CANNONIX_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${CANNONIX_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

foreach(size 16 32 48 64 128 256)
  install(FILES data/icons/cannonix-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${CANNONIX_ID}.png)
endforeach()

# Manual pages and the changelog compressed, as packages carry them (gzip -n:
# no time stamp, so that the same source gives the same files).
find_program(GZIP gzip REQUIRED)
set(compressed)
foreach(source docs/man/cannonix.6 docs/man/cannonix-headless.6 packaging/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}.gz
                     COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/${source} > ${CMAKE_BINARY_DIR}/${name}.gz
                     DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND compressed ${CMAKE_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(cannonix_compressed_docs ALL DEPENDS ${compressed})
install(FILES ${CMAKE_BINARY_DIR}/cannonix.6.gz ${CMAKE_BINARY_DIR}/cannonix-headless.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
