# Install rules for the manual page, the licence and the changelog, and the Debian package
# settings.
# Included from the root CMakeLists.txt after the targets are defined.

include(GNUInstallDirs)

# The licence as Debian's machine-readable copyright file, made from LICENSE so that the text
# is written once: its copyright line, then its paragraphs indented, with " ." between them.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE rt_licence)
if(NOT rt_licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) ...' followed by the licence text")
endif()
set(rt_copyright_holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" rt_licence_text)
string(REPLACE "\n" ";" rt_licence_lines "${rt_licence_text}")
set(rt_licence_body "")
foreach(line IN LISTS rt_licence_lines)
  if(line STREQUAL "")
    string(APPEND rt_licence_body "\n .")
  else()
    string(APPEND rt_licence_body "\n ${line}")
  endif()
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${PROJECT_NAME}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${rt_copyright_holder}\n"
     "License: Expat${rt_licence_body}\n")

# The manual page and the changelog go compressed, as Debian wants them: at the most, and
# without a time stamp or a name inside, so that the same source gives the same package.
find_program(RT_GZIP gzip)
set(rt_manual ${PROJECT_SOURCE_DIR}/man/resistor-trainer.6)
set(rt_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
if(RT_GZIP)
  foreach(source IN ITEMS rt_manual rt_changelog)
    get_filename_component(name ${${source}} NAME)
    set(compressed ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(
      OUTPUT ${compressed}
      COMMAND ${RT_GZIP} -9nc ${${source}} > ${compressed}
      DEPENDS ${${source}}
      COMMENT "Compressing ${name}")
    set(${source} ${compressed})
  endforeach()
  add_custom_target(compressed_documents ALL DEPENDS ${rt_manual} ${rt_changelog})
else()
  message(STATUS "gzip not found: the manual page and the changelog are installed uncompressed")
endif()
install(FILES ${rt_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${rt_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(RT_PACKAGE_MAINTAINER "resistor-trainer developers <resistor-trainer@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME resistor-trainer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${RT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drill program for the resistor colour code")
# CPack writes the summary as the first line of the Debian description and indents the rest,
# turning empty lines into " .".
set(CPACK_PACKAGE_DESCRIPTION
    "resistor-trainer teaches the colour bands printed on fixed resistors in an
80 by 25 text screen. A menu shows a colour chart and offers three drills:
the digit of a colour or the colour of a digit, the value of three bands or
the bands of a value, and the tolerance of a fourth band or the band of a
tolerance. Each drill asks randomly chosen questions and ends with a score.

It runs in xterm-compatible terminals, on the Linux console and in tmux, and
can be driven through a pipe. On the Raspberry Pi it runs on the ARMv7 boards
and later: the Pi 2, 3, 4, 400, 5 and Zero 2 W with the 32-bit system (armhf),
all of them but the Pi 2 with the 64-bit one (arm64); not on the ARMv6 boards
(Pi 1, Zero, Zero W).")

set(CPACK_GENERATOR DEB)
# A cross build's package is for its target, not for the machine that builds it (which is what
# cpack asks dpkg otherwise).
if(CMAKE_CROSSCOMPILING)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm" AND CMAKE_CXX_LIBRARY_ARCHITECTURE MATCHES "gnueabihf$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${RT_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (from dpkg-dev) works out the Depends line from the binary. It knows a cross
# compiler's libraries only as those of Debian's cross packages, whose shlibs files name the
# target's libc6 with its architecture and the version of those packages: a cross build's
# package takes the highest glibc version the program asks for instead, read at cpack time.
if(CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(RT_PACKAGED_PROGRAM ${PROJECT_BINARY_DIR}/resistor-trainer)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/cross-depends.cmake.in
                 ${PROJECT_BINARY_DIR}/packaging/cross-depends.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/cross-depends.cmake)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# It goes by the symbols the program takes from libc, not by the version a packed relocation
# table needs of the loader: that floor is said here.
if(RT_PACK_RELATIVE_RELOCS AND RT_LINKER_PACKS_RELATIVE_RELOCS AND RT_LOADER_READS_PACKED_RELOCS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.36)")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Debian installs under /usr whatever CMAKE_INSTALL_PREFIX says for `cmake --install`.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

include(CPack)
