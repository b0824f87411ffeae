#!/usr/bin/env bash
# Installs the Debian packages a group needs:
#   program  building and running the program (make run)
#   all      the program, its tests, checks, package and benchmarks (make test; the default)
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail
group=${1:-all}

program=(
    # build
    cmake g++ make pkgconf
    qt6-base-dev libpulse-dev
    # lrelease builds the Chinese messages; lupdate collects them (LinguistTools for CMake)
    qt6-l10n-tools qt6-tools-dev
    # the toolkit's own texts (buttons of the message boxes, file dialogs) in Chinese
    qt6-translations-l10n
    # the stored progress (Qt SQL's SQLite driver) and the statistics window's charts (whose
    # CMake package needs Qt's OpenGL development files)
    libqt6sql6-sqlite qt6-charts-dev libqt6opengl6-dev
    libespeak-ng-dev espeak-ng-data flite1-dev festival-dev libsoxr-dev libsndfile1-dev libfontconfig-dev libxcb1-dev libuchardet-dev
    # fonts the window asks for through its alias file
    fonts-dejavu-core fonts-arphic-uming fonts-arphic-ukai
    fonts-sil-charis fonts-sil-doulos fonts-wqy-zenhei
    # Extension B ideographs (U+20000 on): the one Debian face that covers them
    fonts-babelstone-han
    # the icon rendered from its SVG at each size
    librsvg2-bin
    # the look-up's English senses, examples and base forms (WordNet's database files)
    wordnet-base
)
tests=(
    clang-format
    # looking into the progress file in the tests
    sqlite3
    # a private X server with a window manager and compositor, a private sound server
    xvfb xauth xdotool x11-utils openbox xcompmgr imagemagick pulseaudio pulseaudio-utils
    # the private PipeWire the heard-time tests also run on, with a session bus of its own
    pipewire pipewire-pulse wireplumber dbus-daemon
    # a Wayland session: headless Weston with XWayland, and Qt's Wayland platform
    weston xwayland qt6-wayland
    # the progress bar on a terminal (script)
    bsdutils
    # make check: the fuzz targets (clang with libFuzzer), symbolized sanitizer reports
    clang libclang-rt-14-dev llvm
    # the Debian package and its test: dpkg-shlibdeps, the desktop entry and metainfo checks,
    # lintian, the manual page formatted (man, col) and the program's strings (binutils)
    dpkg-dev desktop-file-utils appstream lintian man-db bsdextrautils binutils
    # the compressed exports read back (MP3, Ogg Vorbis, Opus, FLAC): ffprobe
    ffmpeg
    # festival's slt HTS voice, which the engine tests speak (the program only recommends it)
    festival festvox-us-slt-hts
    # benchmarks: the benchmark library and the peers the speech engine is compared with
    libbenchmark-dev espeak-ng flite sox
    # the intelligibility benchmark: an offline recogniser and its US English model
    pocketsphinx pocketsphinx-en-us
    # the export benchmark: CPU time (time), the export's process tree (pstree), pinning (taskset)
    time psmisc util-linux
    # the clone check: a clone of the repository (git), the files its build opens (strace)
    git strace
)
case "$group" in
program) packages=("${program[@]}") ;;
all) packages=("${program[@]}" "${tests[@]}") ;;
*) echo "usage: $0 [program|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
