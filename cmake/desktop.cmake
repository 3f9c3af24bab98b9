# SPDX-License-Identifier: MIT
# What makes the programs at home on a desktop: the file types of capture
# and picture files, the viewer's desktop entry and icon, a magic file for file(1)
# and bash completion. Packages with interest in these folders
# (shared-mime-info, desktop-file-utils, hicolor-icon-theme) update their caches by dpkg triggers.
include(GNUInstallDirs)

install(FILES desktop/vistaloom-utilities.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
if(TARGET reelview)
  install(FILES desktop/reelview.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES desktop/reelview.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
# Where Debian's file package wants the magic of other packages: named
# after the package, used with `file -m`.
install(FILES desktop/vistaloom.magic
  DESTINATION ${CMAKE_INSTALL_DATADIR}/file RENAME vistaloom-utilities)
foreach(program imgkind reelsnip reelview)
  if(TARGET ${program})
    install(FILES desktop/completion/${program}.bash
      DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
  endif()
endforeach()
