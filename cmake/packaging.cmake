# SPDX-License-Identifier: MIT
# cmake --install puts the programs in bin and their man pages in
# share/man/man1; cpack -G DEB makes a Debian package of the same.
include(GNUInstallDirs)

foreach(program imgkind reelsnip reelview)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

set(CPACK_PACKAGE_NAME vistaloom-utilities)
set(CPACK_PACKAGE_VENDOR "Vistaloom utilities")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "identify, split and view Vistaloom Live! capture files and DOS pictures")
set(CPACK_PACKAGE_DESCRIPTION
  "imgkind tells the format of a picture file, reelsnip splits a capture file into\n numbered picture files, reelview shows the pictures in a window or writes them\n as PNG files.")
set(CPACK_PACKAGE_CONTACT "maintainers@vistaloom-utilities.invalid")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the viewer links come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
