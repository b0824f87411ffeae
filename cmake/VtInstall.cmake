# vt_install_program(<target> <destination>): installs an executable; a stripped install (the
# package's) also drops the sections Debian's strip drops, which CMake's own strip keeps.
include(GNUInstallDirs)
function(vt_install_program target destination)
    install(TARGETS ${target} RUNTIME DESTINATION ${destination})
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\"
        COMMAND_ERROR_IS_FATAL ANY)
endif()")
endfunction()
