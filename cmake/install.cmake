# Installing Derby: the program into bin/, its content into share/derby/ (where the program looks for it,
# relative to its own path), the desktop entry, the icon theme, the AppStream metainfo, the derby(6) man
# page and the licence; and a Debian package of all that through CPack (cpack -G DEB).
include(GNUInstallDirs)

set(DERBY_APP_ID "net.derbygame.Derby")
set(DERBY_ICON_SIZES 16 22 24 32 48 64 128 256 512)

# --- the icon, drawn from the vector in app/icon_art.cpp at every size of the hicolor theme ---
add_executable(derby_icon tools/derby_icon.cpp app/icon_art.cpp)
target_include_directories(derby_icon PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(derby_icon PRIVATE PkgConfig::STB)
set(DERBY_ICON_DIR "${CMAKE_BINARY_DIR}/icons/hicolor")
set(DERBY_ICON_FILES "${DERBY_ICON_DIR}/scalable/apps/${DERBY_APP_ID}.svg")
foreach(size IN LISTS DERBY_ICON_SIZES)
  list(APPEND DERBY_ICON_FILES "${DERBY_ICON_DIR}/${size}x${size}/apps/${DERBY_APP_ID}.png")
endforeach()
add_custom_command(OUTPUT ${DERBY_ICON_FILES}
                   COMMAND derby_icon "${DERBY_ICON_DIR}" ${DERBY_APP_ID} ${DERBY_ICON_SIZES}
                   DEPENDS derby_icon
                   COMMENT "Drawing the icon theme")

# --- the man page, from the same text as --help and --version ---
find_program(DERBY_HELP2MAN help2man REQUIRED)
set(DERBY_MAN_PAGE "${CMAKE_BINARY_DIR}/man/derby.6")
add_custom_command(OUTPUT "${DERBY_MAN_PAGE}.gz"
                   COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/man"
                   COMMAND ${DERBY_HELP2MAN} --no-info --no-discard-stderr --section=6
                           "--name=arcade demolition derby in a circular arena" --output=${DERBY_MAN_PAGE}
                           $<TARGET_FILE:derby>
                   COMMAND gzip -9 -n -f "${DERBY_MAN_PAGE}"
                   DEPENDS derby
                   COMMENT "Writing the derby(6) man page from --help")
add_custom_target(derby_desktop_files ALL DEPENDS ${DERBY_ICON_FILES} "${DERBY_MAN_PAGE}.gz")

configure_file(desktop/${DERBY_APP_ID}.metainfo.xml.in "${CMAKE_BINARY_DIR}/${DERBY_APP_ID}.metainfo.xml" @ONLY)

install(TARGETS derby RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/derby)
install(FILES desktop/${DERBY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${CMAKE_BINARY_DIR}/${DERBY_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY "${DERBY_ICON_DIR}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES "${DERBY_MAN_PAGE}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian looks for the licence under this name.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# --- the Debian package ---
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME derby)
set(CPACK_PACKAGE_VENDOR "The Derby developers")
set(CPACK_PACKAGE_CONTACT "The Derby developers <derby@derbygame.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade demolition derby in a circular arena")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Drive one car against up to twenty computer cars in a circular arena; the last car driving\n wins. Coins buy, paint and upgrade cars in the garage between matches.")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Libraries linked directly come from dpkg-shlibdeps; these are opened at run time and so are invisible to
# it: the GL that libepoxy loads, and the font found through fontconfig.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)

if(DERBY_BUILD_TESTS)
  # The icon drawing and the version the launcher reports are checked by the unit tests too.
  target_sources(derby_tests PRIVATE app/icon_art.cpp)
  target_compile_definitions(derby_tests PRIVATE DERBY_VERSION="${PROJECT_VERSION}")
  # The package as a player gets it: built from this build, unpacked into a scratch root, run from a
  # folder with no source tree; its desktop entry and metainfo checked with the distribution's tools.
  add_test(NAME package.build_and_unpack
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/build_and_unpack.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_BINARY_DIR}/package-test)
  set_tests_properties(package.build_and_unpack PROPERTIES FIXTURES_SETUP derby_package TIMEOUT 300)
  add_test(NAME package.installed_game_runs
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/installed_game_runs.sh ${CMAKE_BINARY_DIR}/package-test)
  add_test(NAME package.desktop_files_validate
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/desktop_files_validate.sh
                   ${CMAKE_BINARY_DIR}/package-test ${DERBY_APP_ID})
  set_tests_properties(package.installed_game_runs package.desktop_files_validate
                       PROPERTIES FIXTURES_REQUIRED derby_package TIMEOUT 300)
endif()
