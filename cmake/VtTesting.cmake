# vt_add_qtest(<name> SOURCES <files...> LIBS <targets...> [ENVIRONMENT <VAR=value...>])
# One Qt Test executable, registered with CTest, widgets drawn offscreen.
function(vt_add_qtest name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENVIRONMENT}"
        TIMEOUT 300)
    vt_private_tmp(${name})
endfunction()

# vt_private_tmp(<test>): the test's temporary files go to a folder of its own in the build
# folder, which the test temp_folders_left finds empty once the tests are over. Its settings,
# data and runtime folder (the toolkit's and the sound library's too, such as the file dialog's
# history) are fresh folders of its own, never the user's.
set(VT_TEST_TMP "${CMAKE_BINARY_DIR}/test-tmp")
set(VT_TEST_HOME "${CMAKE_BINARY_DIR}/test-home")
function(vt_private_tmp name)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "TMPDIR=${VT_TEST_TMP}/${name}"
        "XDG_CONFIG_HOME=${VT_TEST_HOME}/${name}/config"
        "XDG_DATA_HOME=${VT_TEST_HOME}/${name}/data"
        "XDG_RUNTIME_DIR=${VT_TEST_HOME}/${name}/run")
    set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED temp_folders)
    set_property(GLOBAL APPEND PROPERTY VT_TMP_TESTS ${name})
endfunction()
