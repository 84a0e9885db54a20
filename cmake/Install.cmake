# What `cmake --install` and the Debian package hold: the programs, the default data
# set made at build time, the menu entry and its icon, manual pages and the licence.
include(GNUInstallDirs)

set(TROX_PACKAGE_MAINTAINER "trox maintainers <maintainers@trox.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(dist ${PROJECT_BINARY_DIR}/dist)

# The data set comes from the tool itself, so it holds the same bytes as any other
# run; the stamp sits outside the folder so that it is not installed.
add_custom_command(OUTPUT ${dist}/data.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dist}/share/trox
  COMMAND $<TARGET_FILE:trox-tool> assets ${dist}/share/trox
  COMMAND ${CMAKE_COMMAND} -E touch ${dist}/data.stamp
  DEPENDS trox-tool
  COMMENT "Making the default data set to install")

add_executable(trox-icon packaging/IconMaker.cpp)
target_link_libraries(trox-icon PRIVATE trox_tool_assets trox_image)
set(iconSizes 16 22 24 32 48 64 128 256)
set(icons)
foreach(size ${iconSizes})
  list(APPEND icons ${dist}/icons/${size}x${size}/apps/trox.png)
endforeach()
add_custom_command(OUTPUT ${icons}
  COMMAND $<TARGET_FILE:trox-icon> ${dist}/icons ${iconSizes}
  DEPENDS trox-icon
  COMMENT "Rendering the menu icon")

# Manual pages carry the one version number; gzip -n keeps them the same bytes on every build.
set(manPages ${PROJECT_SOURCE_DIR}/docs/man/trox.6 ${PROJECT_SOURCE_DIR}/docs/man/trox-tool.1)
set(gzipped)
foreach(page ${manPages})
  get_filename_component(name ${page} NAME)
  configure_file(${page} ${dist}/man/${name} @ONLY)
  add_custom_command(OUTPUT ${dist}/man/${name}.gz
    COMMAND gzip -9nf -k ${dist}/man/${name}
    DEPENDS ${page} ${dist}/man/${name})
  list(APPEND gzipped ${dist}/man/${name}.gz)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${dist}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${dist}/doc/changelog.gz
  COMMAND gzip -9nf -k ${dist}/doc/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog.in ${dist}/doc/changelog)

add_custom_target(trox_install_files ALL
  DEPENDS ${dist}/data.stamp ${icons} ${gzipped} ${dist}/doc/changelog.gz)

install(TARGETS trox trox-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${dist}/share/trox DESTINATION ${CMAKE_INSTALL_DATADIR})
install(FILES packaging/trox.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${dist}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${dist}/man/trox.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${dist}/man/trox-tool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES README.md ${dist}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `cpack -G DEB` in the build folder: trox_VERSION_ARCH.deb, its dependencies found
# from the libraries the programs load.
set(CPACK_PACKAGE_NAME trox)
set(CPACK_PACKAGE_VENDOR "The trox authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual show synchronised to its soundtrack")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A 640x480 OpenGL show of 3D scenes and 2D overlays timed to the beat of
its music, about three minutes and a half long, that ends by itself.
It runs on software rendering where there is no graphics card.
The show flashes up to six times a second at its strongest beats.
.
The package holds the show, its default data set, and trox-tool, which
makes data sets, works with the show's archives and meshes, and renders
the show to pictures and video.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TROX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package is for the processor the programs are built for: this machine's, or
# the cross compiler's target (whose libraries dpkg-shlibdeps must then look up).
if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
    set(arch_query dpkg-architecture -qDEB_HOST_ARCH -t ${CMAKE_LIBRARY_ARCHITECTURE})
  else()
    set(arch_query dpkg --print-architecture)
  endif()
  execute_process(COMMAND ${arch_query} OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE arch_failed)
  if(arch_failed)
    unset(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  endif()
endif()
# SDL opens the GL and EGL libraries (and through them Mesa) only at run time,
# where the scan of the programs' libraries cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1")
# The tool's video export runs the ffmpeg program; nothing else needs it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
# SDL draws its error box on X11 with a core X font, and on Wayland zenity draws
# it; without them only standard error gets the text.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-base, zenity")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
