/*
 * Checks that settings survive a trip through their file, that damage to the file costs only the
 * damaged keys, and that a saved window position is moved onto the screens there are. The storage
 * tests write a file in a temporary folder or on the small disk, act through one SettingsStore,
 * and mostly read the result with a fresh one, so that the file itself is judged and not what the
 * first store remembers. One sample file and the matching set of values serve as the common
 * starting point. The placement tests use plain rectangles and need neither a store nor a real
 * screen.
 */
#include "settings/settings_store.h"
#include "tests/small_disk.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace settings;

// Lets SavedSettings be a column type in the QTest data tables; it has to stand outside any
// namespace.
Q_DECLARE_METATYPE(settings::SavedSettings)

namespace {

// QVERIFY returns only from this helper, so after a failed open the calling test runs on, already
// marked as failed. The file is closed on return, so a store opened next sees all the bytes.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Must agree with good_values() key by key. The quotes keep the comma inside voice_a; without them
// a value such as `a, b` is expected to be refused as a list. Section order matters too: the
// "truncated" row cuts at [quiz] and loses everything after it.
const QByteArray good_file =
    "[book]\nbuiltin=CET_6\n"
    "[speech]\nvoice_a=\"English (Great Britain), male\"\nvoice_b=Mandarin\n"
    "rate=-4\nvolume=80\nformat=22\nmandarin=false\n"
    "[quiz]\nmode=3\nview=true\n"
    "[display]\nshow_yb=false\npronounce=false\n"
    "[window]\ntransparency=3\non_top=false\nx=640\ny=-20\n"
    "[reader]\nrepeats=3\nrepeat_pause=2\nexport_repeats=true\n";

SavedSettings good_values() {
    SavedSettings s;
    s.builtin_book = QStringLiteral("CET_6");
    s.voice_a = QStringLiteral("English (Great Britain), male");
    s.voice_b = QStringLiteral("Mandarin");
    s.rate = -4;
    s.volume = 80;
    s.format = 22;
    s.mandarin = false;
    s.repeats = 3;
    s.repeat_pause = 2;
    s.export_repeats = true;
    s.quiz_mode = 3;
    s.quiz_view = true;
    s.show_yb = false;
    s.pronounce_on = false;
    s.transparency = 3;
    s.on_top = false;
    s.position = QPoint(640, -20);
    return s;
}

} // namespace

// QTest finds the tests as private slots and feeds each one from the slot of the same name ending
// in _data, so a renamed test needs its table renamed with it.
class SettingsTest final : public QObject {
    Q_OBJECT
private slots:
    void round_trip();
    void damaged_file_data();
    void damaged_file();
    void writes_after_a_quiet_moment_and_at_exit();
    void reset_starts_from_nothing();
    void unwritable_folder_is_told_once();
    void full_disk_keeps_the_file();
    void onto_screens_data();
    void onto_screens();
    void onto_scaled_screens_data();
    void onto_scaled_screens();
};

// The first comparison is against text written by hand, so a mistake made alike in reading and
// writing cannot cancel itself out in the second.
void SettingsTest::round_trip() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vocab-trainer.conf"));
    write_file(path, good_file);
    QCOMPARE(SettingsStore(path).load(), good_values());

    const QString copy = dir.filePath(QStringLiteral("copy.conf"));
    {
        SettingsStore store(copy);
        store.change(good_values());
        QVERIFY(store.flush());
    }
    QCOMPARE(SettingsStore(copy).load(), good_values());
}

// Each damage leaves the defaults for the bad keys and keeps every good key.
void SettingsTest::damaged_file_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<SavedSettings>("expected");

    SavedSettings none;
    QTest::newRow("empty") << QByteArray() << none;
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe[\x01\x02]\n\x80\x81=\x90\n", 14) << none;

    SavedSettings truncated = good_values();
    truncated.quiz_mode.reset();
    truncated.quiz_view.reset();
    truncated.show_yb.reset();
    truncated.pronounce_on.reset();
    truncated.transparency.reset();
    truncated.on_top.reset();
    truncated.position.reset();
    truncated.repeats.reset();
    truncated.repeat_pause.reset();
    truncated.export_repeats.reset();
    // "[quiz]" is six characters and its newline one, so +8 keeps just the "m" of "mode=3": the
    // book and speech keys survive, the rest are unset.
    QTest::newRow("truncated") << good_file.left(good_file.indexOf("[quiz]") + 8) << truncated;

    // Works on a copy of good_file. If `from` is no longer found there, the file stays undamaged;
    // rows expecting a missing key then fail, but "garbage line" would still pass.
    auto with = [](const QByteArray& from, const QByteArray& to) {
        QByteArray bytes = good_file;
        return bytes.replace(from, to);
    };
    SavedSettings no_rate = good_values();
    no_rate.rate.reset();
    QTest::newRow("rate 99") << with("rate=-4", "rate=99") << no_rate;
    QTest::newRow("rate text") << with("rate=-4", "rate=fast") << no_rate;
    SavedSettings no_voice = good_values();
    no_voice.voice_a.reset();
    QTest::newRow("voice empty") << with("voice_a=\"English (Great Britain), male\"", "voice_a=")
                                 << no_voice;
    QTest::newRow("voice list") << with("voice_a=\"English (Great Britain), male\"", "voice_a=a, b")
                                << no_voice;
    // Loading keeps a position that is far off any screen; bringing it back is the work of
    // onto_screens().
    SavedSettings far = good_values();
    far.position = QPoint(-100000, -20);
    QTest::newRow("position -100000") << with("x=640", "x=-100000") << far;
    // 99999999999 is beyond a 32-bit int (at most 2147483647). A bad x drops the whole position,
    // although y=-20 is still good.
    SavedSettings no_position = good_values();
    no_position.position.reset();
    QTest::newRow("position huge") << with("x=640", "x=99999999999") << no_position;
    SavedSettings no_mode = good_values();
    no_mode.quiz_mode.reset();
    QTest::newRow("mode 5") << with("mode=3", "mode=5") << no_mode;
    SavedSettings no_flag = good_values();
    no_flag.on_top.reset();
    QTest::newRow("flag number") << with("on_top=false", "on_top=7") << no_flag;
    SavedSettings no_repeats = good_values();
    no_repeats.repeats.reset();
    QTest::newRow("repeats 10") << with("repeats=3", "repeats=10") << no_repeats;
    QTest::newRow("repeats 0") << with("repeats=3", "repeats=0") << no_repeats;
    SavedSettings no_pause = good_values();
    no_pause.repeat_pause.reset();
    QTest::newRow("pause 6 s") << with("repeat_pause=2", "repeat_pause=6") << no_pause;
    QTest::newRow("garbage line") << with("[quiz]", "\x01\x02garbage\n[quiz]") << good_values();
}

void SettingsTest::damaged_file() {
    QFETCH(QByteArray, bytes);
    QFETCH(SavedSettings, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vocab-trainer.conf"));
    write_file(path, bytes);
    QCOMPARE(SettingsStore(path).load(), expected);

    // Writing a change keeps the good keys that were there.
    {
        // There is no flush here: the change has to be written when the store goes out of scope.
        // Only volume is set, and the unset fields must not erase what the file holds.
        SettingsStore store(path);
        SavedSettings change;
        change.volume = 55;
        store.change(change);
    }
    expected.volume = 55;
    QCOMPARE(SettingsStore(path).load(), expected);
}

void SettingsTest::writes_after_a_quiet_moment_and_at_exit() {
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so the store has to create it.
    const QString path = dir.filePath(QStringLiteral("sub/vocab-trainer.conf"));
    SavedSettings rate;
    rate.rate = 7;
    {
        SettingsStore store(path);
        store.change(rate);
        // Waiting here runs the event loop, which lets the store write by itself without a flush.
        // The next line reads at once, so the file must be complete when it appears.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 5000);
        QCOMPARE(SettingsStore(path).load().rate, 7);

        SavedSettings volume;
        volume.volume = 12;
        store.change(volume);
    } // the pending volume is written at exit
    const SavedSettings saved = SettingsStore(path).load();
    QCOMPARE(saved.rate, 7);
    QCOMPARE(saved.volume, 12);
}

void SettingsTest::reset_starts_from_nothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vocab-trainer.conf"));
    write_file(path, good_file);
    SettingsStore store(path);
    store.reset();
    // The same store must already report nothing, and the later write must not bring the old keys
    // back.
    QCOMPARE(store.load(), SavedSettings());
    SavedSettings mode;
    mode.quiz_mode = 2;
    store.change(mode);
    QVERIFY(store.flush());
    SavedSettings expected;
    expected.quiz_mode = 2;
    QCOMPARE(SettingsStore(path).load(), expected);
}

void SettingsTest::unwritable_folder_is_told_once() {
    QTemporaryDir dir;
    // A plain file where a folder is needed stops even root, whom a read-only mode would not.
    write_file(dir.filePath(QStringLiteral("config")), "a file, not a folder");
    SettingsStore store(dir.filePath(QStringLiteral("config/vocab-trainer/vocab-trainer.conf")));
    QSignalSpy told(&store, &SettingsStore::failed);
    SavedSettings rate;
    rate.rate = 3;
    for (int i = 0; i < 3; ++i) {
        store.change(rate);
        QVERIFY(!store.flush());
    }
    QCOMPARE(told.size(), 1);
    QVERIFY(told.at(0).at(0).toString().contains(QStringLiteral("vocab-trainer.conf")));
}

// On a full disk the settings file stays as it was, and it is said once.
void SettingsTest::full_disk_keeps_the_file() {
    VT_SKIP_WITHOUT_SMALL_DISK();
    const QString path = small_disk::folder() + QStringLiteral("/vocab-trainer.conf");
    write_file(path, good_file);
    SettingsStore store(path);
    QSignalSpy told(&store, &SettingsStore::failed);
    QVERIFY(small_disk::fill(0));
    SavedSettings rate;
    rate.rate = 5;
    for (int i = 0; i < 2; ++i) {
        store.change(rate);
        QVERIFY(!store.flush());
    }
    store.note_for_next_run(QStringLiteral("x").repeated(3000));
    // Room is made before the comparisons, because a failed one leaves the test at once and the
    // disk would stay full.
    small_disk::empty();
    QCOMPARE(told.size(), 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), good_file);
    // Hidden files are listed too, so a temporary file left by a failed write would show.
    QCOMPARE(QDir(small_disk::folder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("vocab-trainer.conf")});
    // With room again, the change is kept beside the rest.
    store.change(rate);
    QVERIFY(store.flush());
    SavedSettings expected = good_values();
    expected.rate = 5;
    QCOMPARE(SettingsStore(path).load(), expected);
}

void SettingsTest::onto_screens_data() {
    QTest::addColumn<QPoint>("saved");
    QTest::addColumn<QPoint>("placed");
    QTest::newRow("inside") << QPoint(100, 100) << QPoint(100, 100);
    QTest::newRow("second screen") << QPoint(2000, 300) << QPoint(2000, 300);
    // The window spans x 1800 to 2090, over both screens, and fits the height of each, so it
    // stays.
    QTest::newRow("half off the right") << QPoint(1800, 100) << QPoint(1800, 100);
    QTest::newRow("far left") << QPoint(-100000, 200) << QPoint(0, 200);
    QTest::newRow("below everything") << QPoint(300, 5000) << QPoint(300, 1080 - 112);
    // This place touches neither screen, so the window goes to the primary one, in its lower right
    // corner.
    QTest::newRow("gap between screens") << QPoint(1950, 1500) << QPoint(1920 - 291, 1080 - 112);
    QTest::newRow("partly off the right") << QPoint(3100, 100) << QPoint(3200 - 291, 100);
    QTest::newRow("partly below the second screen")
        << QPoint(2500, 1000) << QPoint(2500, 1024 - 112);
    QTest::newRow("partly off the top") << QPoint(500, -40) << QPoint(500, 0);
    // The window covers 120 x 80 pixels of the primary screen and 171 x 24 of the second, and is
    // expected wholly on the primary: 1920 - 291 = 1629, 1080 - 112 = 968.
    QTest::newRow("across the screens' lower edge") << QPoint(1800, 1000) << QPoint(1629, 968);
}

void SettingsTest::onto_screens() {
    QFETCH(QPoint, saved);
    QFETCH(QPoint, placed);
    const QRect primary(0, 0, 1920, 1080);
    const QList<QRect> screens{primary, QRect(1920, 0, 1280, 1024)};
    // The expected places in the table are worked out for this 291 x 112 window; change them
    // together.
    QCOMPARE(settings::onto_screens(saved, QSize(291, 112), screens, primary), placed);
}

// Scaled screens are smaller in the window's pixels: at 2, a 1280 x 800 screen is 640 x 400.
void SettingsTest::onto_scaled_screens_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("saved");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("placed");
    // 408 + 291 = 699 passes the right edge at 640, so x becomes 640 - 291 = 349; 196 + 112 = 308
    // fits within 400, so y stays.
    QTest::newRow("scale 2, the default place")
        << QRect(0, 0, 640, 400) << QPoint(408, 196) << QSize(291, 112) << QPoint(349, 196);
    QTest::newRow("scale 1.5, the quiz view")
        << QRect(0, 0, 853, 533) << QPoint(700, 300) << QSize(291, 272) << QPoint(562, 261);
    // Aligning the bottom would give y = 400 - 539 = -139; the top edge wins, so y is 0.
    QTest::newRow("scale 2, the full view taller than the screen")
        << QRect(0, 0, 640, 400) << QPoint(100, 50) << QSize(291, 539) << QPoint(100, 0);
}

void SettingsTest::onto_scaled_screens() {
    QFETCH(QRect, screen);
    QFETCH(QPoint, saved);
    QFETCH(QSize, size);
    QFETCH(QPoint, placed);
    QCOMPARE(settings::onto_screens(saved, size, {screen}, screen), placed);
}

// Runs with an event loop, which the delayed write needs, but without a display.
QTEST_GUILESS_MAIN(SettingsTest)
#include "test_settings.moc"
