# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's build flags, as dpkg-buildflags gives them with every hardening feature on
# (fortified functions, stack protector, format checks, read-only relocations, immediate
# binding), for the optimised builds the package is made from. Optimisation, debugging
# information and path mapping stay the build type's; builds under the sanitizers or for
# fuzzing go without, since fortification and the sanitizers do not mix.
# Included by the top CMakeLists.txt before any target is made.
option(VORNIK_DEB_BUILDFLAGS "Apply the hardening flags of dpkg-buildflags to optimised builds" ON)
find_program(VORNIK_DPKG_BUILDFLAGS dpkg-buildflags)
if(VORNIK_DEB_BUILDFLAGS AND VORNIK_DPKG_BUILDFLAGS AND NOT VORNIK_SANITIZE AND NOT VORNIK_FUZZ
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${VORNIK_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(_flags UNIX_COMMAND "${_flags}")
    list(FILTER _flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${_flags})
    else()
      add_compile_options(${_flags})
    endif()
    message(STATUS "dpkg-buildflags ${kind}: ${_flags}")
  endforeach()
endif()
