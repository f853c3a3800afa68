# Install rules for the manual page and the Debian package settings.
# Included from the root CMakeLists.txt after the targets are defined.

include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/man/resistor-trainer.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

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
can be driven through a pipe.")

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${RT_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (from dpkg-dev) works out the Depends line from the binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Debian installs under /usr whatever CMAKE_INSTALL_PREFIX says for `cmake --install`.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

include(CPack)
