# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package "vornik": the programs that exist in this build (vornik always, brenmar when
# its target is there), their manual pages, the example knowledge base with its companion files,
# the HTML help when the project has one, the MIME types of .klb, .lvd and .dtb, and the icons.
# Qt 6 and GStreamer come from Debian's packages as dependencies, never inside this one.
# Included once at the end of the top CMakeLists.txt, when every program target exists.
include(GNUInstallDirs)

set(VORNIK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(VORNIK_PACKAGE_MAINTAINER "Vornik developers <vornik-dev@example.org>" CACHE STRING
    "Maintainer field of the Debian package (name and mail address)")

# Debian wants directories 0755: the ones these rules create get it whatever the umask (rules of
# other folders follow the umask; scripts/package-test packs with umask 022).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(_pkg_src ${CMAKE_CURRENT_LIST_DIR})
set(_pkg_bin ${CMAKE_BINARY_DIR}/packaging)
set(_pkg_data ${CMAKE_INSTALL_DATADIR}/vornik)
set(_pkg_doc ${CMAKE_INSTALL_DATADIR}/doc/vornik)

# The programs that this build has. Installing a target twice (here and next to its own code)
# copies the same file to the same place, so either rule may stay when branches meet.
set(_pkg_programs)
foreach(program vornik brenmar)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND _pkg_programs ${program})
    # Where the build tree's program is, for scripts/package-test to compare the installed one with.
    file(GENERATE OUTPUT ${_pkg_bin}/${program}.path CONTENT "$<TARGET_FILE:${program}>\n")
  endif()
endforeach()

# Manual pages and the changelog are installed compressed, as Debian wants them; gzip -n keeps
# the name and time out of the archive, so a rebuild gives the same bytes.
configure_file(${_pkg_src}/changelog.in ${_pkg_bin}/changelog @ONLY)
set(_pkg_gzipped)
function(_vornik_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${source} ${output}
    DEPENDS ${source} VERBATIM)
  set(_pkg_gzipped ${_pkg_gzipped} ${output} PARENT_SCOPE)
endfunction()
# Each manual page has one source for both languages (packaging/PROGRAM.1.in): its "@en " and
# "@ru " lines belong to one page, the others to both. The English page goes to man1, which
# every locale falls back to; the Russian one to ru/man1.
foreach(program IN LISTS _pkg_programs)
  foreach(lang en ru)
    set(_dest ${CMAKE_INSTALL_MANDIR}/man1)
    if(lang STREQUAL "ru")
      set(_dest ${CMAKE_INSTALL_MANDIR}/ru/man1)
    endif()
    set(_page ${_pkg_bin}/${lang}/${program}.1)
    add_custom_command(OUTPUT ${_page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_pkg_bin}/${lang}
      COMMAND sh ${_pkg_src}/make-man ${lang} ${VORNIK_PACKAGE_VERSION} ${_pkg_src}/${program}.1.in ${_page}
      DEPENDS ${_pkg_src}/${program}.1.in ${_pkg_src}/make-man VERBATIM)
    _vornik_gzip(${_page} ${_page}.gz)
    install(FILES ${_page}.gz DESTINATION ${_dest})
  endforeach()
endforeach()
_vornik_gzip(${_pkg_bin}/changelog ${_pkg_bin}/changelog.gz)
add_custom_target(vornik_package_files ALL DEPENDS ${_pkg_gzipped})
install(FILES ${_pkg_bin}/changelog.gz ${_pkg_src}/copyright DESTINATION ${_pkg_doc})

# AppStream metadata of each program, named as its desktop entry. The editor's entry sorts after
# the shell's, so that where nothing else decides, a .klb opens in the shell.
set(_pkg_id_vornik org.example.vornik)
set(_pkg_id_brenmar org.example.vornik.brenmar)
foreach(program IN LISTS _pkg_programs)
  install(FILES ${_pkg_src}/${_pkg_id_${program}}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endforeach()

# The example knowledge bases with their companion files; fact bases that a consultation in the
# source tree left behind are not part of them.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${_pkg_data}/examples
  PATTERN ".git*" EXCLUDE
  PATTERN "*.dtb" EXCLUDE
  PATTERN "README.md" EXCLUDE)

# The HTML help of both programs, when the project has it.
if(EXISTS ${CMAKE_SOURCE_DIR}/help)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/help/ DESTINATION ${_pkg_data}/help)
endif()

install(FILES ${_pkg_src}/vornik-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME vornik.xml)

foreach(program IN LISTS _pkg_programs)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${_pkg_src}/icons/hicolor/${size}x${size}/apps/${program}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${_pkg_src}/icons/${program}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornik)
set(CPACK_PACKAGE_VERSION ${VORNIK_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "Vornik developers")
set(CPACK_PACKAGE_CONTACT ${VORNIK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "expert system shell with a knowledge base editor")
# The synopsis is the summary above; this is the extended description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Vornik consults production-and-frame knowledge bases: it loads a
knowledge base (.klb) with its linguistic variables (.lvd), lets the user
choose a goal and searches for solutions by backward chaining over
production rules with certainties in per cent. It asks the user for the
values it cannot derive, keeps the established facts in a fact base
(.dtb), and shows the solutions and a full reasoning trace, in a window
or in a terminal (vornik --console).
.
Brenmar edits knowledge bases: frames, slots, value menus, rules built
condition by condition, and linguistic variables drawn with the mouse.
.
Оболочка продукционно-фреймовых экспертных систем Vornik и редактор баз
знаний Brenmar. Все тексты программ русские.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VORNIK_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The same home page as the AppStream files and the copyright file name.
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vornik.example.org/")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Qt's and the C++ run-time's libraries come from what the programs link (dpkg-shlibdeps); the
# plugins and data they load at run time are named here: the X11 and Wayland windows, the SVG
# image plugin (the editor's icon and About picture), Qt's own Russian texts (standard buttons
# and dialogs), the SQLite driver, GStreamer's elements for clips.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n, libqt6sql6-sqlite, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, gstreamer1.0-libav, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY vornik)
include(CPack)
