# The Debian package: `make package` (cmake --build BUILD --target package) writes
# vocab-trainer_VERSION_ARCH.deb into the build folder. Depends comes from dpkg-shlibdeps for
# the libraries the program links, plus what it loads at run time without linking it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vocab-trainer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vocab Trainer")
set(CPACK_PACKAGE_CONTACT "Vocab Trainer maintainers <maintainers@vocabtrainer.github.io>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Always-on-top vocabulary trainer with a text-to-speech reader")
# Debian wants the long description's lines within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "A small window that shows one English word at a time with its IPA\n"
    "transcription and Chinese meaning, in a browse mode and a four-choice quiz,\n"
    "joined to a reader that speaks any text aloud and exports it to WAV.\n"
    "The vocab-trainer command line speaks texts into WAV files and checks word\n"
    "books without a window.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vocabtrainer.github.io/")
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
# Chinese typed into the reader: fcitx5's Qt 6 front end is a package of its own, IBus's comes
# with libqt6gui6, which the program links.
string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", fcitx5-frontend-qt6")
# The look-up's English senses and base forms: WordNet's database, read at run time.
string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", wordnet-base")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fcitx5-chinese-addons | ibus-libpinyin")
include(CPack)
