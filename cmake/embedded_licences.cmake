# The licences of what a static link copies into mirvex: for Linux the C
# library, the compiler's runtime (libstdc++, libgcc), and libacl and libattr,
# which keep a replaced file's ACL and extended attributes; for Windows the
# compiler's runtime and the mingw-w64 runtime with winpthreads. On Debian
# each comes with its package's copyright file, which names the full
# licences it refers to.
#
#   mirvex_embedded_licences(<variable> "<library>=<name>"...)
#
# sets <variable> to the files to ship, licences/<name>-copyright for each
# library followed by the GPL and LGPL texts, or to an empty list when one
# is not found.

# Sets <variable> to the copyright file of the Debian package that holds
# <library> as the compiler finds it, or to "" when there is none.
function(mirvex_copyright_of result library)
  set(target "")
  if(CMAKE_CXX_COMPILER_TARGET)
    set(target --target=${CMAKE_CXX_COMPILER_TARGET})
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${target} -print-file-name=${library}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_program(MIRVEX_DPKG_QUERY dpkg-query)
  set(package "")
  if(MIRVEX_DPKG_QUERY AND IS_ABSOLUTE "${path}")
    get_filename_component(path "${path}" REALPATH)
    execute_process(COMMAND ${MIRVEX_DPKG_QUERY} -S ${path} OUTPUT_VARIABLE owner ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REGEX REPLACE ":.*" "" package "${owner}")
  endif()
  # A -dev package may leave its copyright file to the library's package.
  string(REGEX REPLACE "-dev$" "" library_package "${package}")
  set(${result} "" PARENT_SCOPE)
  foreach(candidate ${package} ${library_package})
    if(NOT candidate STREQUAL "" AND EXISTS /usr/share/doc/${candidate}/copyright)
      set(${result} /usr/share/doc/${candidate}/copyright PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

function(mirvex_embedded_licences result)
  set(licences "")
  set(licence_dir ${CMAKE_BINARY_DIR}/licences)
  file(MAKE_DIRECTORY ${licence_dir})
  foreach(pair IN LISTS ARGN)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 library)
    list(GET pair 1 name)
    mirvex_copyright_of(copyright ${library})
    if(copyright STREQUAL "")
      message(WARNING "The licence of ${library} is not found: no download of it is made")
      set(${result} "" PARENT_SCOPE)
      return()
    endif()
    configure_file(${copyright} ${licence_dir}/${name}-copyright COPYONLY)
    list(APPEND licences ${licence_dir}/${name}-copyright)
  endforeach()
  # The full texts those copyright files point to in /usr/share/common-licenses.
  foreach(licence LGPL-2.1 GPL-2 GPL-3)
    if(EXISTS /usr/share/common-licenses/${licence})
      configure_file(/usr/share/common-licenses/${licence} ${licence_dir}/${licence} COPYONLY)
      list(APPEND licences ${licence_dir}/${licence})
    endif()
  endforeach()
  set(${result} ${licences} PARENT_SCOPE)
endfunction()
