# SPDX-License-Identifier: MIT
# cmake --install puts the programs in bin, their man pages (compressed, as
# Debian wants them) in share/man/man1, the licence and the changelog in
# share/doc/vistaloom-utilities; cpack -G DEB makes a Debian package of the
# same, with its programs stripped as Debian strips them (dh_strip: no
# symbols but those needed, no compiler notes) and its lintian overrides.
# Those two are the component "debian", which only cpack installs.
include(GNUInstallDirs)
find_program(REEL_GZIP gzip REQUIRED)

set(REEL_MAINTAINER "Vistaloom picture utilities authors <maintainers@vistaloom-utilities.invalid>")
set(REEL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${REEL_PACKAGE})

# gzip -9n: the best compression, and no name or time stamp, so that the
# same page always gives the same bytes.
function(reel_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${REEL_GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

set(REEL_COMPRESSED)
foreach(program imgkind reelsnip reelview)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment
      --remove-section=.note --strip-unneeded
      \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}
      COMMAND_ERROR_IS_FATAL ANY)" COMPONENT debian EXCLUDE_FROM_ALL)
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    reel_gzip(${CMAKE_SOURCE_DIR}/man/${program}.1 ${page})
    list(APPEND REEL_COMPRESSED ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
if(TARGET reelview-window)
  # The build of reelview with the window, where reelview looks for it.
  install(TARGETS reelview-window RUNTIME DESTINATION ${REEL_WINDOW_DIR})
  install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment
    --remove-section=.note --strip-unneeded
    \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${REEL_WINDOW_DIR}/reelview-window
    COMMAND_ERROR_IS_FATAL ANY)" COMPONENT debian EXCLUDE_FROM_ALL)
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man ${CMAKE_BINARY_DIR}/doc)
reel_gzip(${CMAKE_SOURCE_DIR}/packaging/debian/changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_target(reel_compressed_docs ALL
  DEPENDS ${REEL_COMPRESSED} ${CMAKE_BINARY_DIR}/doc/changelog.gz)

# The copyright file in Debian's machine-readable form, with the licence
# text of LICENSE (the MIT licence, which Debian calls Expat).
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" unused "${licence}")
set(holders ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n" "" terms "${licence}")
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(WRITE ${CMAKE_BINARY_DIR}/doc/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${REEL_PACKAGE}\n"
  "Upstream-Contact: ${REEL_MAINTAINER}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holders}\n"
  "License: Expat\n"
  " ${terms}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${REEL_DOC_DIR})

install(FILES packaging/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME ${REEL_PACKAGE} COMPONENT debian EXCLUDE_FROM_ALL)
set(CPACK_INSTALL_CMAKE_PROJECTS
  ${CMAKE_BINARY_DIR} ${PROJECT_NAME} Unspecified /
  ${CMAKE_BINARY_DIR} ${PROJECT_NAME} debian /)

set(CPACK_PACKAGE_NAME ${REEL_PACKAGE})
set(CPACK_PACKAGE_VENDOR "Vistaloom picture utilities authors")
set(CPACK_PACKAGE_CONTACT ${REEL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "identify, split and view Vistaloom Live! capture files and DOS pictures
Programs for the picture files and capture files of Vistaloom Live!, a
picture and presentation product for MS-DOS, built from the code of its
DOS utilities and behaving as they did:
  - imgkind tells the format, resolution and colours of a picture file
    (Vistaloom Live! captures, Halvex, PCX, BMP, TIFF, PC Vistaloom);
  - reelsnip splits a capture file into numbered picture files;
  - reelview shows the pictures as the DOS display path put them on the
    graphics hardware of the time, which it simulates, in a window or as
    PNG files.
.
The package also gives the desktop the file types of capture and picture
files, a desktop entry for reelview, a magic file for file(1) and bash
completion for the three programs.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS file)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the viewer links come from dpkg-shlibdeps; the font of the
# window's status line is a package of its own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
