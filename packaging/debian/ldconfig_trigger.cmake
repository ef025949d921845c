# Run by CPack after it made the packages (CPACK_POST_BUILD_SCRIPTS): a package whose
# maintainer scripts CPack wrote to call ldconfig activates the C library's ldconfig
# trigger instead, as Debian's library packages do; its files stay as they are.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  if(EXISTS ${tree}/DEBIAN/postinst)
    file(READ ${tree}/DEBIAN/postinst script)
    if(script MATCHES "ldconfig")
      file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
      file(WRITE ${tree}/DEBIAN/triggers "activate-noawait ldconfig\n")
      execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zxz --build ${tree} ${package}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
