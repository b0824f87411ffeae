# The Debian package: `make package` (cmake --build BUILD --target package) writes
# vocab-trainer_VERSION_ARCH.deb into the build folder. Depends comes from dpkg-shlibdeps for
# the libraries the program links, plus what it loads at run time without linking it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vocab-trainer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vocab Trainer")
set(CPACK_PACKAGE_CONTACT "Vocab Trainer maintainers <vocab-trainer@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Always-on-top vocabulary trainer with a text-to-speech reader")
set(CPACK_PACKAGE_DESCRIPTION
    "A small window that shows one English word at a time with its IPA transcription and\n"
    "Chinese meaning, in a browse mode and a four-choice quiz, joined to a reader that speaks\n"
    "any text aloud and exports it to WAV. The vocab-trainer command line speaks texts into WAV\n"
    "files and checks word books without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The voices' data is read, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "espeak-ng-data")
# The faces the window's font aliases name.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-dejavu-core, fonts-arphic-uming, fonts-arphic-ukai, fonts-sil-charis, fonts-sil-doulos, fonts-wqy-zenhei, fonts-babelstone-han")
include(CPack)
