# make install, make uninstall and the Debian package (CPack), for the
# native build: the two programs (and the capture tool's video module), their manual pages, the desktop entry,
# the AppStream metadata, the screen saver's entries, icons rendered from a frame of the demo, and the
# web page's files when `make web` has built them.
include(GNUInstallDirs)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(install_targets "")
if(RINGZOOM_WINDOW)
  list(APPEND install_targets ringzoom)
endif()
if(RINGZOOM_CAPTURE)
  list(APPEND install_targets ringzoom-capture)
endif()
install(TARGETS ${install_targets} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(RINGZOOM_CAPTURE)
  # The capture tool's video encoders, where the program looks for them.
  install(TARGETS ringzoom_capture_video LIBRARY DESTINATION ${RINGZOOM_VIDEO_MODULE_DIR})
endif()

# Manual pages: the version put in, gzipped (as Debian ships them).
set(man_out ${CMAKE_BINARY_DIR}/man)
foreach(page ringzoom.6 ringzoom-capture.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page} ${man_out}/${page} @ONLY)
  string(REGEX MATCH "[0-9]$" section ${page})
  add_custom_command(OUTPUT ${man_out}/${page}.gz
    COMMAND gzip -9nf -k ${man_out}/${page}
    DEPENDS ${man_out}/${page} VERBATIM)
  list(APPEND man_pages ${man_out}/${page}.gz)
  install(FILES ${man_out}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(ringzoom_man ALL DEPENDS ${man_pages})

configure_file(${PROJECT_SOURCE_DIR}/data/ringzoom.metainfo.xml
               ${CMAKE_BINARY_DIR}/org.ringzoom.ringzoom.metainfo.xml @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/data/ringzoom.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/org.ringzoom.ringzoom.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The screen saver's entries: the settings of xscreensaver's dialog, and
# the entry the xfce and mate savers list. xscreensaver reads its programs'
# settings from its own folder only (/usr/share/xscreensaver/config, built
# in): an install into /usr/local, the default, puts them there, or its
# dialog would say "No description available"; any other prefix keeps them
# under itself. Chosen when installing, as the prefix may be given then.
if(RINGZOOM_WINDOW AND X11_FOUND AND X11_Xext_FOUND)
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr/local\")
      set(ringzoom_saver_settings /usr/share/xscreensaver/config)
    else()
      set(ringzoom_saver_settings \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/xscreensaver/config\")
    endif()
    file(INSTALL DESTINATION \"\${ringzoom_saver_settings}\" TYPE FILE
         FILES \"${PROJECT_SOURCE_DIR}/data/saver/ringzoom.xml\")
  ")
  install(FILES ${PROJECT_SOURCE_DIR}/data/saver/ringzoom.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
endif()

# Icons from frame 300 of the demo, by ringzoom-capture, at build time.
if(RINGZOOM_CAPTURE)
  set(icon_sizes 16 32 48 64 128 256)
  set(icon_files ${CMAKE_BINARY_DIR}/icons/ringzoom.ico)
  foreach(size ${icon_sizes})
    list(APPEND icon_files ${CMAKE_BINARY_DIR}/icons/${size}/ringzoom.png)
  endforeach()
  add_custom_command(OUTPUT ${icon_files}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/make-icons.py ${CMAKE_CROSSCOMPILING_EMULATOR} --
            $<TARGET_FILE:ringzoom-capture>
            ${CMAKE_BINARY_DIR}/icons ${icon_sizes}
    DEPENDS ringzoom-capture ${PROJECT_SOURCE_DIR}/scripts/make-icons.py ${PROJECT_SOURCE_DIR}/scripts/png_tools.py
            ${PROJECT_SOURCE_DIR}/scripts/icon_tools.py
    VERBATIM)
  add_custom_target(ringzoom_icons ALL DEPENDS ${icon_files})
  foreach(size ${icon_sizes})
    install(FILES ${CMAKE_BINARY_DIR}/icons/${size}/ringzoom.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

# The web page, when it has been built (make web).
# A cross build takes the page from the native build's folder (the page is
# the same for every machine).
set(RINGZOOM_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/web CACHE PATH "The built web page to install, if there")
install(DIRECTORY ${RINGZOOM_WEB_PAGE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ringzoom/web OPTIONAL)

# What Debian's policy asks beside the files: the copyright (with the
# vendored code's notices) and a changelog.
configure_file(${PROJECT_SOURCE_DIR}/data/copyright ${CMAKE_BINARY_DIR}/doc/copyright COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/changelog ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND gzip -9nf -k ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog VERBATIM)
add_custom_target(ringzoom_doc ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# make uninstall: what the last make install wrote, where it wrote it
# (scripts/install-record.py keeps the record).
add_custom_target(uninstall
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/install-record.py uninstall ${CMAKE_BINARY_DIR})

# The Debian package: build/ringzoom_<version>_amd64.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ringzoom)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ringzoom developers <ringzoom@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "1990s VGA demo of rings, rotation, zoom and trails")
# (CPack puts the summary first and indents the lines of this under it.)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Two families of concentric rings multiply into an interference pattern,
which is rotated, zoomed and tiled about the screen centre; each new image
is averaged into the one shown before, so moving shapes leave fading
trails; a fixed sine palette colours it. A faithful, bit-exact port of a
small MS-DOS demo for VGA mode 13h: in a window, in a terminal, in a web
page, and as exact frames written by ringzoom-capture: PNG, GIF, Y4M and
raw frames, or MP4, WebM and Matroska video.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build's package is for its own machine, not the one that built it.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
