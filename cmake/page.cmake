# The page, mirvex.html, for a build that is not the WebAssembly one: built
# by a WebAssembly build of its own in page/, or taken from MIRVEX_PAGE_FILE
# when that names a page built already (the release builds it once for all
# its packages). Sets mirvex_page to the file and mirvex_page_target to the
# target that makes it (empty for a given file).
if(DEFINED mirvex_page)
  return()
endif()
if(MIRVEX_PAGE_FILE)
  set(mirvex_page ${MIRVEX_PAGE_FILE})
  set(mirvex_page_target "")
  return()
endif()
include(ExternalProject)
ExternalProject_Add(mirvex_web
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/page
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/wasm32-wasi.cmake
             -DCMAKE_BUILD_TYPE=Release -DMIRVEX_WERROR=${MIRVEX_WERROR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/page/mirvex.html)
set(mirvex_page ${CMAKE_BINARY_DIR}/page/mirvex.html)
set(mirvex_page_target mirvex_web)
