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
# Debian wants the long description's lines within 80 columns. One string: a list of several
# would reach the control file with CMake's ";" at each line's start.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A small window that shows one English word at a time with its IPA\n"
    "transcription and Chinese meaning, in a browse mode, a four-choice quiz and\n"
    "dictation, with a review book, a memory schedule of due words and study\n"
    "statistics. It is joined to a reader that speaks any text aloud and exports\n"
    "it to WAV, MP3, Ogg Vorbis, Opus or FLAC.\n"
    "The vocab-trainer command line speaks texts into those files, checks word\n"
    "books and prints the statistics without a window.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vocabtrainer.github.io/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What is read or loaded at run time, which dpkg-shlibdeps cannot see: the voices' data, the
# SQLite driver of the stored progress (a Qt plugin), and a face for the Chinese captions, the
# font aliases' first choice before others that draw them as well.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "espeak-ng-data, libqt6sql6-sqlite, fonts-arphic-uming | fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei")
# The faces the window's font aliases name.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-dejavu-core, fonts-arphic-uming, fonts-arphic-ukai, fonts-sil-charis, fonts-sil-doulos, fonts-wqy-zenhei, fonts-babelstone-han")
# festival's clear female voice, voice B's default where installed; without it B is flite's.
string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", festival, festvox-us-slt-hts")
# Chinese typed into the reader: fcitx5's Qt 6 front end is a package of its own, IBus's comes
# with libqt6gui6, which the program links.
string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", fcitx5-frontend-qt6")
# The toolkit's own dialogs (file dialog, buttons of the boxes) in Chinese.
string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", qt6-translations-l10n")
# A Wayland session without it runs the window through XWayland.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fcitx5-chinese-addons | ibus-libpinyin, qt6-wayland")
# The look-up's English senses and base forms: WordNet's database, read at run time.
string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", wordnet-base")
include(CPack)
