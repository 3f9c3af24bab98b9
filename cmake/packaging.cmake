# SPDX-License-Identifier: MIT
# cmake --install puts the programs in bin, their man pages (compressed, as
# Debian wants them) in share/man/man1, the licence and the changelog in
# share/doc/vistaloom-utilities; cpack -G DEB makes the Debian packages of
# the same, one per install component: the programs, the library, its -dev
# package, the gdk-pixbuf loader, the Qt plug-in and the Python module, each
# with its licence and changelog, its binaries stripped as Debian strips them
# (dh_strip: no symbols but those needed, no compiler notes) and its lintian
# overrides (debian_staging.cmake, run on what cpack has installed).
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
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    reel_gzip(${CMAKE_SOURCE_DIR}/man/${program}.1 ${page})
    list(APPEND REEL_COMPRESSED ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
if(TARGET reelview-window)
  # The build of reelview with the window, where reelview looks for it.
  install(TARGETS reelview-window RUNTIME DESTINATION ${REEL_WINDOW_DIR})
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
# The packages: install component, package name, what it holds. Each
# carries the licence and the changelog in its documentation folder.
set(REEL_PACKAGES Unspecified ${REEL_PACKAGE})
get_target_property(soversion vistaloom SOVERSION)
set(library_package libvistaloom${soversion})
list(APPEND REEL_PACKAGES library ${library_package} development libvistaloom-dev)
if(TARGET pixbufloader-vistaloom)
  list(APPEND REEL_PACKAGES gdk_pixbuf vistaloom-gdk-pixbuf-loader)
endif()
if(TARGET qvistaloom)
  list(APPEND REEL_PACKAGES qt qt6-vistaloom-image-plugin)
endif()
if(TARGET _vistaloom)
  list(APPEND REEL_PACKAGES python python3-vistaloom)
endif()
set(REEL_COMPONENTS)
while(REEL_PACKAGES)
  list(POP_FRONT REEL_PACKAGES component name)
  list(APPEND REEL_COMPONENTS ${component})
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${name})
  install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name} COMPONENT ${component})
endwhile()
set(CPACK_COMPONENTS_ALL ${REEL_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(REEL_STRIP ${CMAKE_STRIP})
# Component, package, its lintian overrides.
set(REEL_LINTIAN_OVERRIDES
  Unspecified ${REEL_PACKAGE} ${CMAKE_SOURCE_DIR}/packaging/debian/lintian-overrides
  library ${library_package} ${CMAKE_SOURCE_DIR}/packaging/debian/library/lintian-overrides)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian_staging.cmake.in
  ${CMAKE_BINARY_DIR}/debian_staging.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/debian_staging.cmake)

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
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SUGGESTS file)
set(version_depends "(= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# The library's control files: the symbols file, which names the version
# that brought each symbol, the shlibs file and the ldconfig trigger.
foreach(control symbols shlibs)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/library/${control}.in
    ${CMAKE_BINARY_DIR}/debian/${control} @ONLY)
endforeach()
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/symbols
  ${CMAKE_BINARY_DIR}/debian/shlibs ${CMAKE_SOURCE_DIR}/packaging/debian/library/triggers)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
  "Vistaloom Live! pictures as the DOS display path shows them (library)
The shared library of the Vistaloom picture utilities: it opens capture
and picture files of Vistaloom Live!, a picture and presentation product
for MS-DOS, and gives each picture's screen as the DOS display path puts
it on the graphics hardware of the time, which it simulates: size, colour
indices, palette, display aspect, or the refusal of the hardware.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${library_package} ${version_depends}")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "Vistaloom Live! pictures as the DOS display path shows them (development)
The C and C++ headers and the pkg-config file of libvistaloom, which opens
capture and picture files of Vistaloom Live! and gives each picture's screen
as the DOS display path puts it on the simulated graphics hardware.")
set(CPACK_DEBIAN_GDK_PIXBUF_PACKAGE_DEPENDS
  "${library_package} ${version_depends}, ${REEL_PACKAGE} ${version_depends}")
set(CPACK_COMPONENT_GDK_PIXBUF_DESCRIPTION
  "Vistaloom Live! capture and picture files in GTK programs
A gdk-pixbuf loader for the capture and picture files of Vistaloom Live!,
so that eog, gThumb, GTK's file choosers and every program that loads
pictures through gdk-pixbuf open them, and a thumbnailer entry, so that
file managers show their first picture as a thumbnail.")
set(CPACK_DEBIAN_QT_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_QT_PACKAGE_DEPENDS
  "${library_package} ${version_depends}, ${REEL_PACKAGE} ${version_depends}")
set(CPACK_COMPONENT_QT_DESCRIPTION
  "Vistaloom Live! capture and picture files in Qt programs
A Qt 6 image plug-in for the capture and picture files of Vistaloom Live!,
so that Gwenview, Dolphin's previews and every QImageReader open them, each
picture of a capture one image of the file.")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
  "${library_package} ${version_depends}, python3 (>= ${REEL_PYTHON_VERSION}), python3 (<< ${REEL_PYTHON_NEXT_VERSION})")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS python3-pil)
set(CPACK_COMPONENT_PYTHON_DESCRIPTION
  "Vistaloom Live! pictures as the DOS display path shows them (Python 3)
A Python 3 module over libvistaloom: each picture of a Vistaloom Live!
capture or picture file as the DOS display path puts it on the simulated
graphics hardware, and a Pillow plug-in that opens the files in mode P
with their exact palette.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the binaries link come from dpkg-shlibdeps; the font of
# the window's status line and the contact sheet's labels is a package of
# its own, and so is FreeType, which reelview opens only to draw a sheet.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_DEPENDS "fonts-dejavu-core, libfreetype6")
# The plug-ins link the library of this build, whose package is made here;
# their dependency on it is given above.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
