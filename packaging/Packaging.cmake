# What `cmake --install` puts where, and the packages CPack makes of it.
#
# Components:
#   tools     dorvak, d88ls and d88
#   manpages  their manual pages, with the project's version (a plain install)
#   dev       the reader library: headers, static library, CMake package
#             configuration and pkg-config file          (a plain install)
#   debian    the manual pages compressed, README, copyright and changelog
#             under share/doc/dorvak, as a Debian package has them, and the
#             page in share/dorvak                       (packages only)
#   windows   README.txt with CR LF line ends, and the page (packages only)
# `cpack -G DEB` makes dorvak_VERSION_ARCH.deb of tools and debian;
# `cpack -G ZIP` in the Windows cross build dorvak-VERSION-win32.zip of tools
# and windows.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The manual pages carry the project's version: the English ones, and the
# Japanese ones under man/ja, each opening with the note it gives instead on
# a terminal that cannot show Japanese.
file(READ man/ja/ascii-note.roff ascii_note)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS man/ja/ascii-note.roff)
foreach(page dorvak d88ls d88)
  set(DORVAK_MAN_PAGE ${page})
  string(TOUPPER ${page} DORVAK_MAN_TITLE)
  string(CONFIGURE "${ascii_note}" DORVAK_ASCII_NOTE @ONLY)
  configure_file(man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  configure_file(man/ja/${page}.1.in ${CMAKE_BINARY_DIR}/man/ja/${page}.1 @ONLY)
endforeach()

# The newest entry of the changelog is of the project's version.
file(STRINGS packaging/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^dorvak \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins \"${changelog_head}\", not an entry of version ${PROJECT_VERSION}")
endif()

# On Windows the programs sit at the top, beside README.txt.
if(WIN32)
  set(DORVAK_PROGRAM_DIR .)
else()
  set(DORVAK_PROGRAM_DIR ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS dorvak d88ls d88 RUNTIME DESTINATION ${DORVAK_PROGRAM_DIR} COMPONENT tools)

# The reader library, found by find_package(dorvak) as dorvak::reader or by
# pkg-config as dorvak; its headers go to include/dorvak.
set_target_properties(d88image PROPERTIES OUTPUT_NAME dorvak EXPORT_NAME reader)
install(TARGETS d88image EXPORT dorvakTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
# Installed as Debian installs a static library (dh_strip): without debug
# information or the compiler's .comment, its members' dates and owners zero.
if(CMAKE_STRIP AND NOT WIN32 AND NOT EMSCRIPTEN)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --remove-section=.comment
                --enable-deterministic-archives \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/libdorvak.a\"
                COMMAND_ERROR_IS_FATAL ANY)" COMPONENT dev)
endif()
install(FILES ${DORVAK_PUBLIC_HEADERS} ${CMAKE_BINARY_DIR}/include/dorvak/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/dorvak COMPONENT dev)
set(DORVAK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/dorvak)
install(EXPORT dorvakTargets NAMESPACE dorvak:: DESTINATION ${DORVAK_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(packaging/dorvakConfig.cmake.in ${CMAKE_BINARY_DIR}/dorvakConfig.cmake
                              INSTALL_DESTINATION ${DORVAK_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/dorvakConfigVersion.cmake VERSION ${DORVAK_VERSION}
                                 COMPATIBILITY SameMajorVersion)
# dorvak.pc finds the prefix from where it lies, LIBDIR/pkgconfig, for any
# libdir: as many steps up as LIBDIR has folders, and one for pkgconfig.
file(TO_CMAKE_PATH "${CMAKE_INSTALL_LIBDIR}" pc_libdir)
string(REGEX REPLACE "[^/]+" ".." DORVAK_PC_TO_PREFIX "${pc_libdir}/pkgconfig")
configure_file(packaging/dorvak.pc.in ${CMAKE_BINARY_DIR}/dorvak.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dorvakConfig.cmake ${CMAKE_BINARY_DIR}/dorvakConfigVersion.cmake
        DESTINATION ${DORVAK_CMAKE_DIR} COMPONENT dev)
install(FILES ${CMAKE_BINARY_DIR}/dorvak.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# The page (web/build.sh), in the packages when it has been built: beside the
# programs in the zip, in share/dorvak in the Debian package. Whether it is
# there is asked when the package is made, so that a package without it has
# no trace of it (no empty folder).
set(DORVAK_PAGE ${CMAKE_SOURCE_DIR}/build-web/dorvak.html CACHE FILEPATH "The page to package, if it exists")

# Packages of one tree are the same byte for byte, from git or from the
# source tarball: every file time is SOURCE_DATE_EPOCH when the environment
# sets it, else the date of the newest entry of packaging/changelog, the
# release's. cpack also stops, naming the package to install, when a tool it
# needs is missing.
# The trailer line of the newest entry: " -- NAME <MAIL>  Tue, 22 Dec 2026 12:00:00 +0000".
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^.*>  " "" changelog_date "${trailer}")
execute_process(COMMAND date -u -d "${changelog_date}" +%s OUTPUT_VARIABLE DORVAK_RELEASE_TIME
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
configure_file(packaging/CPackChecks.cmake.in ${CMAKE_BINARY_DIR}/CPackChecks.cmake @ONLY)
# The folders an install makes are 0755 whatever the umask of the machine
# that packs (a umask of 0002 would make them 0775); files are 0644 or 0755 as
# install() gives them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackChecks.cmake)

set(CPACK_PACKAGE_NAME dorvak)
set(CPACK_PACKAGE_VENDOR "The dorvak developers")
# Who answers for the packages, and where they are from: whoever builds them
# says so with -DDORVAK_MAINTAINER="NAME <ADDRESS>" and -DDORVAK_HOMEPAGE=URL.
# By default the packages say plainly that they were built from the sources,
# with an address that reaches no one, and name no homepage.
set(DORVAK_MAINTAINER "Built from the dorvak sources by no maintainer <nobody@built-from-source.invalid>"
    CACHE STRING "The Maintainer of the packages built")
set(DORVAK_HOMEPAGE "" CACHE STRING "The Homepage of the packages built; none when empty")
set(CPACK_PACKAGE_CONTACT "${DORVAK_MAINTAINER}")
if(DORVAK_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${DORVAK_HOMEPAGE}")
endif()
set(DORVAK_SUMMARY "cut the driver, IPL and MUS blocks out of D88 disk images")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${DORVAK_SUMMARY}")
  # README.txt for a Windows console, whatever the line ends of the tree.
  file(READ packaging/README.txt.in readme)
  string(CONFIGURE "${readme}" readme @ONLY)
  # The title's underline as long as the title, whatever the version's length.
  string(REGEX MATCH "^[^\n]*" title "${readme}")
  string(LENGTH "${title}" title_length)
  string(REPEAT "=" ${title_length} underline)
  string(REGEX REPLACE "^([^\n]*)\n=+\n" "\\1\n${underline}\n" readme "${readme}")
  string(REPLACE "\n" "\r\n" readme "${readme}")
  file(WRITE ${CMAKE_BINARY_DIR}/README.txt "${readme}")
  # LICENSE.txt: the project's licence and that of fflate, which the page bundles.
  file(READ LICENSE licence)
  string(FIND "${licence}" "Permission is hereby" terms)
  string(SUBSTRING "${licence}" ${terms} -1 terms)
  # One string: set() of several would join them as a list, with ";" between.
  file(READ packaging/notices/mingw-w64.txt mingw)
  file(READ packaging/notices/page.txt page_notices)
  string(CONCAT licence "${licence}\n\ndorvak.html bundles fflate, the zip library, under this licence:\n\n"
         "MIT License\n\nCopyright (c) 2026 Arjun Barrett\n\n${terms}\n\n${mingw}\n\n${page_notices}")
  string(REPLACE "\n" "\r\n" licence "${licence}")
  file(WRITE ${CMAKE_BINARY_DIR}/LICENSE.txt "${licence}")
  install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION . COMPONENT windows
          EXCLUDE_FROM_ALL)
  install(FILES ${DORVAK_PAGE} DESTINATION . COMPONENT windows EXCLUDE_FROM_ALL OPTIONAL)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME dorvak-${PROJECT_VERSION}-win32)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL tools windows)
  set(CPACK_ARCHIVE_FILE_NAME dorvak-${PROJECT_VERSION}-win32)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  install(FILES ${CMAKE_BINARY_DIR}/man/dorvak.1 ${CMAKE_BINARY_DIR}/man/d88ls.1 ${CMAKE_BINARY_DIR}/man/d88.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manpages)
  install(FILES ${CMAKE_BINARY_DIR}/man/ja/dorvak.1 ${CMAKE_BINARY_DIR}/man/ja/d88ls.1 ${CMAKE_BINARY_DIR}/man/ja/d88.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1 COMPONENT manpages)

  # Debian installs manual pages and changelogs compressed, with no time stamp.
  set(packaged ${CMAKE_BINARY_DIR}/packaged)
  set(compressed)
  foreach(file ${CMAKE_BINARY_DIR}/man/dorvak.1 ${CMAKE_BINARY_DIR}/man/d88ls.1 ${CMAKE_BINARY_DIR}/man/d88.1
               ${CMAKE_BINARY_DIR}/man/ja/dorvak.1 ${CMAKE_BINARY_DIR}/man/ja/d88ls.1 ${CMAKE_BINARY_DIR}/man/ja/d88.1
               ${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_SOURCE_DIR}/README.md
               ${CMAKE_SOURCE_DIR}/README.ja.md)
    get_filename_component(name ${file} NAME)
    # The Japanese pages keep their names in a folder of their own.
    if(file MATCHES "/man/ja/")
      set(name ja/${name})
    endif()
    add_custom_command(OUTPUT ${packaged}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${packaged}/ja
      COMMAND gzip -9n -c ${file} > ${packaged}/${name}.gz
      DEPENDS ${file}
      VERBATIM)
    list(APPEND compressed ${packaged}/${name}.gz)
  endforeach()
  add_custom_target(packaged_docs ALL DEPENDS ${compressed})
  install(FILES ${packaged}/dorvak.1.gz ${packaged}/d88ls.1.gz ${packaged}/d88.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${packaged}/ja/dorvak.1.gz ${packaged}/ja/d88ls.1.gz ${packaged}/ja/d88.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1
          COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${packaged}/README.md.gz ${packaged}/README.ja.md.gz packaging/copyright ${packaged}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
  # The -dev package's own copyright and changelog, as Debian asks of each package.
  install(FILES packaging/copyright ${packaged}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libdorvak-dev
          COMPONENT devdocs EXCLUDE_FROM_ALL)
  # lintian's overrides: the programs' own, and the page's with the page,
  # which is in the package only when it was built.
  install(CODE "
    file(READ \"${CMAKE_SOURCE_DIR}/packaging/lintian-overrides\" overrides)
    if(EXISTS \"${DORVAK_PAGE}\")
      file(INSTALL \"${DORVAK_PAGE}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dorvak\")
      file(READ \"${CMAKE_SOURCE_DIR}/packaging/lintian-overrides-page\" page)
      string(APPEND overrides \"\${page}\")
    endif()
    file(WRITE \"${CMAKE_BINARY_DIR}/lintian-overrides\" \"\${overrides}\")
    file(INSTALL \"${CMAKE_BINARY_DIR}/lintian-overrides\" DESTINATION
         \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\" RENAME dorvak)
    " COMPONENT debian EXCLUDE_FROM_ALL)

  # Two packages: dorvak, the programs, their manual pages and the page; and
  # libdorvak-dev, the reader library's development files (headers,
  # libdorvak.a, dorvak.pc and the CMake package), of the same version.
  set(CPACK_GENERATOR DEB)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/DebMemberModes.cmake)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
  set(CPACK_COMPONENTS_ALL tools debian dev devdocs)
  set(CPACK_COMPONENT_TOOLS_GROUP programs)
  set(CPACK_COMPONENT_DEBIAN_GROUP programs)
  set(CPACK_COMPONENT_DEV_GROUP development)
  set(CPACK_COMPONENT_DEVDOCS_GROUP development)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME dorvak)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libdorvak-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  # The headers and the static library need nothing of the programs: no Depends.
  set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "reader library for D88 disk images: development files
The dorvak reader library indexes the disk images of a D88 file, selects one,
and reads its sectors by track and sector ID: the library dorvak and d88ls
are made of. This package holds its headers, the static library libdorvak.a,
its pkg-config file and its CMake package.")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Each description's first line is its package's summary.
  set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "${DORVAK_SUMMARY}
dorvak reads the first disk image of a D88 file and writes fifteen fixed
pieces of it into the current directory: DRIVER, IPL and MUS00 to MUS12,
each a run of 1 KiB sectors. A damaged disk still gives every file, zero
where a sector could not be read, and one line per damaged file that says
which sector and why. d88ls lists the disks, tracks and sector IDs of an
image as text or JSON, marking every sector that a search would not find.
d88 verify checks images and each of their disks against MAME software lists
and Logiqx and ClrMamePro dats; d88 dat writes a dat of them.")
  set(CPACK_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PROGRAMS_DESCRIPTION}")
endif()
# `cpack --config CPackSourceConfig.cmake` makes dorvak-VERSION-Source.tar.gz
# of the tree as committed: everything but git's own folder, build folders,
# the cut's output and the page's npm modules.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build/" "/build-[^/]*/" "/out/" "/web/node_modules/")

include(CPack)
