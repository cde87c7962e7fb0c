# The licences of what a static link copies into mirvex: the C library, the
# compiler's runtime (libstdc++, libgcc), and libacl and libattr, which keep a
# replaced file's ACL and extended attributes. On Debian each comes with its
# package's copyright file, which names the full licences it refers to.
# Sets mirvex_embedded_licences to the files to ship, empty when one is not found.

set(mirvex_embedded_licences "")
set(mirvex_licence_dir ${CMAKE_BINARY_DIR}/licences)
file(MAKE_DIRECTORY ${mirvex_licence_dir})
find_program(MIRVEX_DPKG_QUERY dpkg-query)
foreach(pair "libc.a=glibc" "libstdc++.a=gcc-runtime" "libacl.a=libacl" "libattr.a=libattr")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 library)
  list(GET pair 1 name)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(package "")
  if(MIRVEX_DPKG_QUERY AND IS_ABSOLUTE "${path}")
    get_filename_component(path "${path}" REALPATH)
    execute_process(COMMAND ${MIRVEX_DPKG_QUERY} -S ${path} OUTPUT_VARIABLE owner ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REGEX REPLACE ":.*" "" package "${owner}")
  endif()
  # A -dev package may leave its copyright file to the library's package.
  string(REGEX REPLACE "-dev$" "" library_package "${package}")
  set(copyright "")
  foreach(candidate ${package} ${library_package})
    if(NOT candidate STREQUAL "" AND EXISTS /usr/share/doc/${candidate}/copyright)
      set(copyright /usr/share/doc/${candidate}/copyright)
      break()
    endif()
  endforeach()
  if(copyright STREQUAL "")
    message(WARNING "The licence of ${library} (${path}) is not found: no download tarball")
    set(mirvex_embedded_licences "")
    return()
  endif()
  configure_file(${copyright} ${mirvex_licence_dir}/${name}-copyright COPYONLY)
  list(APPEND mirvex_embedded_licences ${mirvex_licence_dir}/${name}-copyright)
endforeach()
# The full texts those copyright files point to in /usr/share/common-licenses.
foreach(licence LGPL-2.1 GPL-2 GPL-3)
  if(EXISTS /usr/share/common-licenses/${licence})
    configure_file(/usr/share/common-licenses/${licence} ${mirvex_licence_dir}/${licence} COPYONLY)
    list(APPEND mirvex_embedded_licences ${mirvex_licence_dir}/${licence})
  endif()
endforeach()
