# VT_SANITIZE: the sanitizers every target of this build is compiled and linked with, as a
# list: "address;undefined" or "thread" (empty for a plain build). VT_FUZZ adds libFuzzer's
# coverage to every target and builds the fuzz targets in tests/fuzz (clang only).
set(VT_SANITIZE "" CACHE STRING "Sanitizers to build with: address;undefined, or thread")
option(VT_FUZZ "Build the libFuzzer targets in tests/fuzz (needs clang)" OFF)

set(vt_sanitizer_dir "${CMAKE_SOURCE_DIR}/tests/sanitizers")

if(VT_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VT_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    if(NOT VT_SANITIZE)
        set(VT_SANITIZE "address;undefined" CACHE STRING "" FORCE)
    endif()
endif()

if(VT_SANITIZE)
    foreach(s ${VT_SANITIZE})
        if(NOT s MATCHES "^(address|undefined|thread)$")
            message(FATAL_ERROR "VT_SANITIZE: unknown sanitizer '${s}'")
        endif()
    endforeach()
    if("thread" IN_LIST VT_SANITIZE AND "address" IN_LIST VT_SANITIZE)
        message(FATAL_ERROR "VT_SANITIZE: thread and address cannot be combined")
    endif()
    list(JOIN VT_SANITIZE "," vt_sanitizers)
    set(vt_flags -fsanitize=${vt_sanitizers} -fno-omit-frame-pointer)
    if(VT_FUZZ)
        list(APPEND vt_flags -fsanitize=fuzzer-no-link)
    endif()
    # A finding stops the program instead of being logged and passed over.
    list(APPEND vt_flags -fno-sanitize-recover=all)
    # GCC's instrumentation makes -Warray-bounds see Qt's empty-string sentinels as one-byte
    # arrays read past their end; the plain build keeps the warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        list(APPEND vt_flags -Wno-array-bounds)
    endif()
    add_compile_options(${vt_flags})
    add_link_options(-fsanitize=${vt_sanitizers})

    # Every program of this build carries the runtime options (and the suppression files to
    # read) in itself, so tests, the program and build-time tools all run with them.
    add_library(vt_sanitizer_defaults INTERFACE)
    target_sources(vt_sanitizer_defaults INTERFACE
        "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${vt_sanitizer_dir}/defaults.cpp>")
    target_compile_definitions(vt_sanitizer_defaults INTERFACE
        "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:VT_SANITIZER_DIR=\"${vt_sanitizer_dir}\">")
    if("thread" IN_LIST VT_SANITIZE)
        # Qt's own queue hand-offs made visible to the race detector (see the file).
        target_sources(vt_sanitizer_defaults INTERFACE
            "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${vt_sanitizer_dir}/qt_handoff.cpp>")
        target_link_libraries(vt_sanitizer_defaults INTERFACE Qt6::Core ${CMAKE_DL_LIBS})
    endif()
    link_libraries(vt_sanitizer_defaults)
endif()
