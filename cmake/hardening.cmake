# The compiler and linker flags Debian builds its packages with: those of
# dpkg-buildflags with every hardening feature on, completed with the ones
# an older dpkg does not give yet. Included before any target is defined.

set(mirvex_hardening_compile -fstack-protector-strong -D_FORTIFY_SOURCE=2 -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
  list(APPEND mirvex_hardening_compile -fcf-protection)
endif()
set(mirvex_hardening_link -Wl,-z,relro -Wl,-z,now)

find_program(MIRVEX_DPKG_BUILDFLAGS dpkg-buildflags)
set(mirvex_compile_flags "")
set(mirvex_link_flags "")
if(MIRVEX_DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    # Run in the source directory, so that its own -ffile-prefix-map names it.
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${MIRVEX_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed: ${status}")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    if(kind STREQUAL "LDFLAGS")
      list(APPEND mirvex_link_flags ${flags})
    else()
      list(APPEND mirvex_compile_flags ${flags})
    endif()
  endforeach()
else()
  message(STATUS "dpkg-buildflags not found: hardening with -O2 and the flags it would give")
  list(APPEND mirvex_compile_flags -O2)
endif()

foreach(flag IN LISTS mirvex_hardening_compile)
  if(NOT flag IN_LIST mirvex_compile_flags)
    list(APPEND mirvex_compile_flags ${flag})
  endif()
endforeach()
foreach(flag IN LISTS mirvex_hardening_link)
  if(NOT flag IN_LIST mirvex_link_flags)
    list(APPEND mirvex_link_flags ${flag})
  endif()
endforeach()

message(STATUS "Hardened build: ${mirvex_compile_flags}; linked with ${mirvex_link_flags}")
add_compile_options(${mirvex_compile_flags})
add_link_options(${mirvex_link_flags})
