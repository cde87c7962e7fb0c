# cmake --workflow --preset release: every download, built by the presets
# that build each of them, into dist/ at the top of the source tree:
#   mirvex-<version>.html                  the page
#   mirvex-<version>-windows-x86_64.zip    mirvex.exe, the page, README.txt, licences
#   mirvex-<version>-linux-x86_64.tar.gz   the static mirvex, the page, README.md, licences
#   mirvex_<version>_amd64.deb             the Debian package, the page in /usr/share/mirvex
#   SHA256SUMS                             as sha256sum writes them
# The page is built once, by the web preset, and each package takes it as
# it is. Each package is built in a directory of its own here, configured
# by its preset; they are the same bytes as those presets give on their own.
include(ExternalProject)
set(release_dir ${CMAKE_BINARY_DIR})
set(page ${release_dir}/web/mirvex.html)

# cpack run with umask 022: the members of a .deb's ar archive carry the
# modes its temporary files got, which a stricter umask would change.
set(cpack sh -c "umask 022 && exec \"$0\" \"$@\"" ${CMAKE_CPACK_COMMAND})

# One download: its preset configured into <name>/, built, then packaged.
function(mirvex_release name)
  cmake_parse_arguments(PARSE_ARGV 1 release "" "" "CONFIGURE;PACKAGE;DEPENDS")
  ExternalProject_Add(release_${name}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${release_dir}/${name}
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_SOURCE_DIR}
                      ${CMAKE_COMMAND} --preset ${name} -B ${release_dir}/${name} ${release_CONFIGURE}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${release_dir}/${name} ${release_PACKAGE}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    DEPENDS ${release_DEPENDS})
endfunction()

mirvex_release(web)
set(packaged_page -DMIRVEX_PACKAGE_PAGE=ON -DMIRVEX_PAGE_FILE=${page})
mirvex_release(deb CONFIGURE ${packaged_page} DEPENDS release_web
               PACKAGE COMMAND ${cpack} -G DEB)
mirvex_release(static CONFIGURE ${packaged_page} DEPENDS release_web
               PACKAGE COMMAND ${cpack} -G TGZ)
mirvex_release(windows CONFIGURE ${packaged_page} DEPENDS release_web
               PACKAGE COMMAND ${cpack} -G ZIP)

set(version ${PROJECT_VERSION})
add_custom_target(release ALL
  COMMAND ${CMAKE_COMMAND} -DDIST=${CMAKE_SOURCE_DIR}/dist
          "-DFILES=${page}=mirvex-${version}.html;${release_dir}/windows/mirvex-${version}-windows-x86_64.zip;${release_dir}/static/mirvex-${version}-linux-x86_64.tar.gz;${release_dir}/deb/mirvex_${version}_amd64.deb"
          -P ${CMAKE_SOURCE_DIR}/cmake/release_dist.cmake
  DEPENDS release_deb release_static release_windows
  VERBATIM)
