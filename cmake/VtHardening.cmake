# Debian's hardening flags (dpkg-buildflags with every hardening feature on: fortified libc
# calls, stack protector, read-only relocations bound at start), so that the package built from
# this tree is hardened as Debian's own are. Only the hardening part is taken: the build type
# keeps its optimisation and debug flags. Off for the sanitizer builds, which check more.
option(VT_HARDENING "Build with Debian's hardening flags (from dpkg-buildflags)" ON)
find_program(VT_DPKG_BUILDFLAGS dpkg-buildflags)
if(VT_HARDENING AND VT_DPKG_BUILDFLAGS AND NOT VT_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    function(vt_buildflags kind out)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                ${VT_DPKG_BUILDFLAGS} --get ${kind}
                        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        set(${out} ${flags} PARENT_SCOPE)
    endfunction()
    vt_buildflags(CPPFLAGS vt_cppflags)
    vt_buildflags(CXXFLAGS vt_cxxflags)
    vt_buildflags(LDFLAGS vt_ldflags)
    set(vt_hardening_compile "")
    foreach(flag ${vt_cppflags} ${vt_cxxflags})
        if(flag MATCHES "^(-D_FORTIFY_SOURCE|-fstack-protector|-fstack-clash-protection|-fcf-protection|-Wformat|-Werror=format-security|-Wdate-time)")
            list(APPEND vt_hardening_compile ${flag})
        endif()
    endforeach()
    set(vt_hardening_link "")
    foreach(flag ${vt_ldflags})
        if(flag MATCHES "^-Wl,-z,")
            list(APPEND vt_hardening_link ${flag})
        endif()
    endforeach()
    add_compile_options(${vt_hardening_compile})
    add_link_options(${vt_hardening_link})
    message(STATUS "Hardening: ${vt_hardening_compile} ${vt_hardening_link}")
endif()
