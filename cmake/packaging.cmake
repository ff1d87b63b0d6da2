# Installation and the Debian package. The program lives in lib/kx7resp/ with its help
# library beside it (the program looks for the library in its own directory), and
# bin/kx7resp is a relative symbolic link to it. The command-line tool goes into bin/, its
# manual page, compressed as Debian keeps them, into share/man/man1/, and its bash completion
# where bash-completion loads it on demand. bin/ and share/ are GNUInstallDirs' folders.
if(TARGET kx7resp-tool)
  install(TARGETS kx7resp-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(KX7_TOOL_MANUAL ${CMAKE_BINARY_DIR}/kx7resp-tool.1.gz)
  add_custom_command(OUTPUT ${KX7_TOOL_MANUAL}
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/tool/kx7resp-tool.1 > ${KX7_TOOL_MANUAL}
    DEPENDS ${PROJECT_SOURCE_DIR}/tool/kx7resp-tool.1
    COMMENT "Compressing the tool's manual page")
  add_custom_target(kx7toolmanual ALL DEPENDS ${KX7_TOOL_MANUAL})
  install(FILES ${KX7_TOOL_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/tool/kx7resp-tool.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME kx7resp-tool)
endif()

if(NOT TARGET kx7resp)
  return()
endif()

# lib/, not the multiarch library folder that GNUInstallDirs gives under /usr on Debian: the
# program and its help library are private files of the package, as Debian keeps them.
set(KX7_APP_DIR lib/kx7resp)

install(TARGETS kx7resp RUNTIME DESTINATION ${KX7_APP_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/KX7RESP.HLP DESTINATION ${KX7_APP_DIR})
# The link is relative, from the binary folder to the program, wherever both are.
file(RELATIVE_PATH KX7_APP_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${KX7_APP_DIR}/kx7resp)
install(CODE "
  set(kx7_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${kx7_bin}\")
  message(STATUS \"Installing: \${kx7_bin}/kx7resp -> ${KX7_APP_FROM_BIN}\")
  file(CREATE_LINK ${KX7_APP_FROM_BIN} \"\${kx7_bin}/kx7resp\" SYMBOLIC)
")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kx7resp.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kx7resp.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kx7resp)
set(CPACK_PACKAGE_VENDOR "kx7resp maintainers")
set(CPACK_PACKAGE_CONTACT "kx7resp maintainers <maintainers@users.noreply.c-seed-e25a5b12.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Creates response files for unattended product installations")
set(CPACK_PACKAGE_DESCRIPTION
    "kx7resp shows one dialog in which an administrator picks a product, its optional\n\
components, an installation directory and two options, and saves a response file for\n\
the unattended installation of that product. kx7resp-tool checks hand-edited response\n\
files from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (dpkg-dev) finds the libraries the program links and their packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
