# Read by cpack for each generator it runs (CPACK_GENERATOR names it);
# configured by CMake into the build directory.

# Packages are reproducible: their files carry the time of the last commit,
# or that of the changelog's first entry outside a git checkout, unless the
# caller sets SOURCE_DATE_EPOCH.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "@CMAKE_SOURCE_DIR@" log -1 --format=%ct
                  OUTPUT_VARIABLE mirvex_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE mirvex_status ERROR_QUIET)
  if(NOT mirvex_status EQUAL 0 OR mirvex_epoch STREQUAL "")
    execute_process(COMMAND dpkg-parsechangelog -l "@CMAKE_SOURCE_DIR@/packaging/changelog" -STimestamp
                    OUTPUT_VARIABLE mirvex_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE mirvex_status ERROR_QUIET)
  endif()
  if(mirvex_status EQUAL 0 AND NOT mirvex_epoch STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${mirvex_epoch}")
  endif()
endif()

# Nor on the packager's time zone: a zip stores local times.
set(ENV{TZ} "UTC0")

# Directories in the packages do not depend on the packager's umask.
set(CPACK_PRE_BUILD_SCRIPTS "@CMAKE_SOURCE_DIR@/packaging/cpack_staging.cmake")

if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_STRIP_FILES ON)
  if("@MIRVEX_STATIC@")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  # The Windows download: mirvex.exe with its README, licence and manual.
  set(CPACK_PACKAGE_FILE_NAME "mirvex-@PROJECT_VERSION@-windows-x86_64")
  set(CPACK_STRIP_FILES ON)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  # mirvex-<version>-linux-x86_64.tar.gz, everything in a directory of that
  # name. Its binary keeps its symbol table (it has no debugging data), so
  # that readelf shows how it is hardened.
  set(CPACK_PACKAGE_FILE_NAME "mirvex-@PROJECT_VERSION@-@MIRVEX_PACKAGE_SYSTEM@")
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL download)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES OFF)
endif()
