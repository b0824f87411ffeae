// What a run leaves for the next: saved settings applied at start-up, the review book of missed
// words, and answering from the keyboard.

#include "app/book_menu.h"
#include "app/form_controls.h"
#include "app/session_memory.h"
#include "app/speech_panel.h"
#include "app/study_loop.h"
#include "app/units.h"
#include "app/window_behaviour.h"
#include "tests/app/form_fixture.h"
#include "tests/study/scripted_random_source.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

namespace {

// A failed QVERIFY in here records the failure but returns only from this helper, so the calling
// test runs on. The file is closed on return, which puts the bytes on disk before a window is
// started on them.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that is missing or cannot be opened reads as empty, so review_lines gives an empty list
// for a review book that does not exist.
QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where in `home` a window keeps its memory.
struct Memory {
    // Both names are taken relative to `home` and may carry a folder, as in
    // "config/vocab-trainer.conf".
    QString settings = QStringLiteral("vocab-trainer.conf");
    QString review = QStringLiteral("错词本.txt");
    bool reset = false;
};

// A window whose memory lies in `home`, loaded with the given settings file (none: a first run).
std::unique_ptr<FormFixture> form_at(std::shared_ptr<QTemporaryDir> home,
                                     const std::optional<QByteArray>& settings = {},
                                     bool show = false, const Memory& memory = {}) {
    // The file has to be in place before the window is made, because the window applies its
    // settings as it starts. An empty byte array still writes an empty file; only an absent value
    // leaves the folder without one.
    if (settings)
        write_file(home->filePath(memory.settings), *settings);
    // The lambda holds its own copy of the shared pointer and of `memory`, so moving `home` into
    // the fixture further down takes nothing away from it.
    auto f = std::make_unique<FormFixture>(show, [home, memory](Services& s) {
        s.settings_path = home->filePath(memory.settings);
        s.review_book_path = home->filePath(memory.review);
        s.reset_settings = memory.reset;
    });
    // The folder outlives the window, which writes its settings as it closes.
    f->home = std::move(home);
    return f;
}

// One readable value of the window per name, for table rows.
QString probe(FormFixture& f, const QString& what) {
    // Values come from the controls where there is one, otherwise from the quiz state, the toggles
    // or the window, so a test sees what a setting did and not merely that it was read. An unknown
    // name gives a text that no expected value equals.
    const Controls& c = f.c();
    // Title and word count are joined by a bar. The count label starts with a space, hence
    // expected values such as "大学英语六级词汇| 2089".
    if (what == u"book")
        return c.bookname->text() + u'|' + c.Label17->text();
    if (what == u"voice_a")
        return c.VoiceCB1->Text();
    if (what == u"voice_b")
        return c.VoiceCB2->Text();
    if (what == u"rate")
        return QString::number(c.RateSldr->value());
    if (what == u"volume")
        return QString::number(c.VolumeSldr->value());
    if (what == u"format")
        return c.FormatCB->Text();
    if (what == u"repeats")
        return QStringLiteral("%1x, %2 s, export %3")
            .arg(c.RepeatSpin->value())
            .arg(c.PauseSpin->value())
            .arg(c.ExportRepeatCK->isChecked() ? "on" : "off");
    // The first half is the check box, the second what the current voice was really told. A
    // setting that reached the box but not the voice would read "off/on".
    if (what == u"mandarin") {
        const speech::Voice* voice = f.form->speech_panel().voice();
        return QStringLiteral("%1/%2").arg(c.MandarinCK->isChecked() ? "on" : "off",
                                           !voice                        ? "no voice"
                                           : voice->MandarinForChinese() ? "on"
                                                                         : "off");
    }
    // Modes count from 1 as in the settings file: options()[2] checked gives "3", which matches
    // mode=3.
    if (what == u"mode") {
        for (std::size_t i = 0; i < c.options().size(); ++i) {
            if (c.options()[i]->isChecked())
                return QString::number(i + 1);
        }
        return QStringLiteral("none");
    }
    // The flag runs opposite to the saved key: auto_mode false is the quiz, which the file stores
    // as view=true.
    if (what == u"view")
        return f.quiz().auto_mode ? QStringLiteral("browse") : QStringLiteral("quiz");
    if (what == u"show_yb")
        return f.toggles().show_yb ? QStringLiteral("on") : QStringLiteral("off");
    if (what == u"pronounce")
        return f.toggles().pronounce_on ? QStringLiteral("on") : QStringLiteral("off");
    if (what == u"transparency")
        return QString::number(f.form->window_behaviour().transparency_mode());
    if (what == u"on_top")
        return f.toggles().on_top ? QStringLiteral("on") : QStringLiteral("off");
    if (what == u"position")
        return QStringLiteral("%1,%2").arg(f.form->x()).arg(f.form->y());
    if (what == u"score")
        return c.Label15->text();
    return QStringLiteral("unknown probe ") + what;
}

// The names compared when a whole window must match another. "position" is left out; the
// second-run test adds it itself, after it has dragged the window to a known place.
const QStringList all_probes{"book",         "voice_a", "voice_b", "rate",     "volume",
                             "format",       "mode",    "view",    "show_yb",  "pronounce",
                             "transparency", "on_top",  "score",   "mandarin", "repeats"};

// The right and a wrong button of the question on the buttons.
CommandButton* answer_button(FormFixture& f, bool right) {
    // With the right answer on code 0, as ask() leaves it, right_index is 3 and the right button
    // is answer4. The wrong one is then (3 + 1) % 4 = 0, answer1; the modulo keeps the index in
    // range.
    const int right_index = 3 - f.quiz().answer_slot; // answer1..answer4 carry codes 3..0
    return f.c().answers()[std::size_t(right ? right_index : (right_index + 1) % 4)];
}

// Asks word `word` of the current book in mode 1, the right answer on code 0.
void ask(FormFixture& f, int word) {
    const int n = f.book().word_total;
    // Aims at the middle of the word's share of 0..1, so that scaling by n and cutting off the
    // fraction gives i back despite float rounding. Word 4 of 1082 becomes 4.5 / 1082, about
    // 0.00416.
    auto pick = [n](int i) { return float((i + 0.5) / n); };
    // The next three words, wrapping at the end of the book. In a book of three, word 0 gets 1, 2
    // and 0, so the last pick is the question word itself; small_review_book_to_its_end depends on
    // the quiz coping with that.
    const int others[3] = {(word + 1) % n, (word + 2) % n, (word + 3) % n};
    // The order of the numbers matters: the question word, three words for the wrong choices, then
    // the place of the right answer. A new source for each question keeps left-over numbers from
    // shifting the next one.
    f.form->study_loop().set_random_source(std::make_unique<study::ScriptedRandomSource>(
        std::vector<float>{pick(word), pick(others[0]), pick(others[1]), pick(others[2]), 0.1f}));
    // Must come before the tick, or the tick would show the next word to browse instead of asking
    // a question.
    f.quiz().auto_mode = false;
    // Emitting the timer's signal asks the question at once, with no wait for the interval.
    emit f.c().Timer1->Timer();
}

// A drag on the headword line that brings the window to `to`, as the learner makes it.
void drag_to(FormFixture& f, QPoint to) {
    WindowBehaviour& w = f.form->window_behaviour();
    w.set_places_windows(true);
    // The drag is given as an offset from the press at 0,0, in twips as the handlers take it. From
    // (100, 120) to (60, 100) it is (-40, -20) pixels. The window has moved once the move event
    // returns, so no release follows.
    const QPoint by = to - f.form->pos();
    w.disp_MouseDown(1, 0, 0, 0);
    w.disp_MouseMove(1, 0, float(px_to_twips(by.x())), float(px_to_twips(by.y())));
}

// Drops the byte order mark and splits at CRLF only, so a file with bare LF would come back as a
// single line. Skipping empty parts keeps the line end after the last word from counting as a
// line.
QStringList review_lines(const QTemporaryDir& home) {
    QString text = QString::fromUtf8(read_file(home.filePath(QStringLiteral("错词本.txt"))));
    text.remove(QChar(0xFEFF));
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

// Qt Test runs the private slots one by one and feeds each test from the slot of the same name
// ending in _data. Each test makes its own temporary folders, so none depends on what another left
// behind.
class TestSessionMemory final : public QObject {
    Q_OBJECT
private slots:
    void saved_values_after_load_data();
    void saved_values_after_load();
    void missing_book_falls_back_with_one_box_data();
    void missing_book_falls_back_with_one_box();
    void choices_survive_a_second_run();
    void full_view_move_is_undone_data();
    void full_view_move_is_undone();
    void unwritable_settings_folder_is_told_once();
    void settings_path_not_a_file_data();
    void settings_path_not_a_file();
    void damaged_settings_moved_aside_data();
    void damaged_settings_moved_aside();
    void exit_failure_told_at_next_start();
    void reset_settings_starts_from_the_defaults();
    void missed_words_fill_the_review_book();
    void empty_review_book_keeps_the_book();
    void saved_review_book_found_empty();
    void small_review_book_to_its_end_data();
    void small_review_book_to_its_end();
    void unwritable_review_book_is_told_once();
    void answer_keys_data();
    void answer_keys();
};

void TestSessionMemory::saved_values_after_load_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected"); // empty: as on a first run

    // A row left without an expected value holds an empty string, which the test replaces with the
    // value of a first run.
    auto row = [](const char* name, const QByteArray& file, const char* what,
                  const QString& expected = {}) {
        QTest::newRow(name) << file << QString::fromLatin1(what) << expected;
    };
    row("book CET_6", "[book]\nbuiltin=CET_6\n", "book", QStringLiteral("大学英语六级词汇| 2089"));
    row("voice A by name", "[speech]\nvoice_a=\"English (Great Britain), male\"\n", "voice_a",
        QStringLiteral("English (Great Britain), male"));
    row("voice B by name", "[speech]\nvoice_b=\"English (Scotland), male, natural (awb)\"\n",
        "voice_b", QStringLiteral("English (Scotland), male, natural (awb)"));
    row("rate", "[speech]\nrate=-6\n", "rate", QStringLiteral("-6"));
    row("volume", "[speech]\nvolume=35\n", "volume", QStringLiteral("35"));
    // The file keeps the format as a number, while the box shows its name.
    row("format", "[speech]\nformat=22\n", "format", QStringLiteral("SAFT22kHz16BitMono"));
    row("Mandarin off", "[speech]\nmandarin=false\n", "mandarin", QStringLiteral("off/off"));
    // The rows "by default" spell their value out. Compared with a first run alone, a wrong
    // default would pass, since both windows would show it.
    row("Mandarin on by default", "", "mandarin", QStringLiteral("on/on"));
    row("repeats", "[reader]\nrepeats=3\nrepeat_pause=5\nexport_repeats=true\n", "repeats",
        QStringLiteral("3x, 5 s, export on"));
    row("repeats by default", "", "repeats", QStringLiteral("1x, 0 s, export off"));
    // Both numbers lie outside their range, and the probe must read like a first run, "1x, 0 s,
    // export off". Cutting 10 down to the highest allowed count would fail here.
    row("repeats out of range", "[reader]\nrepeats=10\nrepeat_pause=-1\n", "repeats");
    row("quiz mode", "[quiz]\nmode=3\n", "mode", QStringLiteral("3"));
    row("quiz view", "[quiz]\nview=true\n", "view", QStringLiteral("quiz"));
    row("phonetic line off", "[display]\nshow_yb=false\n", "show_yb", QStringLiteral("off"));
    row("pronunciation off", "[display]\npronounce=false\n", "pronounce", QStringLiteral("off"));
    row("transparency", "[window]\ntransparency=3\n", "transparency", QStringLiteral("3"));
    row("not on top", "[window]\non_top=false\n", "on_top", QStringLiteral("off"));
    row("position", "[window]\nx=120\ny=80\n", "position", QStringLiteral("120,80"));

    // Damage: the defaults for the bad keys, and the good keys still apply.
    row("rate 99", "[speech]\nrate=99\n", "rate");
    row("voice empty", "[speech]\nvoice_a=\n", "voice_a");
    row("voice gone", "[speech]\nvoice_a=No Such Voice\n", "voice_a");
    // As when festival's voice, B's default, was removed since: B's default, no box.
    row("voice B gone",
        "[speech]\nvoice_b=\"English (America), female, natural (slt, HTS, gone)\"\n", "voice_b");
    row("mode 0", "[quiz]\nmode=0\n", "mode");
    row("format 3", "[speech]\nformat=3\n", "format");
    row("unknown book", "[book]\nbuiltin=CET_8\n", "book");
    // The file breaks off inside a key name. The volume before the break must apply, and the loop
    // over the other probes checks that the mode stayed at its default. No box may appear, unlike
    // with the files of damaged_settings_moved_aside.
    row("truncated keeps the good keys", "[speech]\nvolume=35\n[quiz]\nmo", "volume",
        QStringLiteral("35"));
    row("truncated key left out", "[speech]\nvolu", "volume");
    // "fast" is no number, so the rate keeps its default while the volume on the next line is
    // still taken.
    row("good key beside a bad one", "[speech]\nrate=fast\nvolume=35\n", "volume",
        QStringLiteral("35"));
}

void TestSessionMemory::saved_values_after_load() {
    QFETCH(QByteArray, file);
    QFETCH(QString, what);
    QFETCH(QString, expected);

    // The yardstick is a window started in an empty folder of its own, so the defaults need not be
    // repeated here.
    auto first_run = form_at(std::make_shared<QTemporaryDir>());
    QVERIFY(first_run->loaded);
    if (expected.isEmpty())
        expected = probe(*first_run, what);

    // The rows with an empty file write one of zero length, so they also check that an empty
    // settings file brings no box.
    auto f = form_at(std::make_shared<QTemporaryDir>(), file);
    QVERIFY2(f->loaded, qPrintable(f->load_error));
    QCOMPARE(probe(*f, what), expected);
    // Nothing else moved: every other value is as on a first run.
    for (const QString& other : all_probes) {
        // The score is let off in the "quiz view" row alone, since starting in the quiz rather
        // than in browse changes that label as well.
        if (other != what && !(what == u"view" && other == u"score"))
            QCOMPARE(probe(*f, other), probe(*first_run, other));
    }
    QVERIFY(f->msgbox->shown.empty());
}

// A saved book that went away, or that holds no words now.
void TestSessionMemory::missing_book_falls_back_with_one_box_data() {
    QTest::addColumn<QByteArray>("bytes"); // empty: no file
    QTest::newRow("gone") << QByteArray();
    QTest::newRow("no words") << QByteArray("\n\n");
}

void TestSessionMemory::missing_book_falls_back_with_one_box() {
    QFETCH(QByteArray, bytes);
    auto home = std::make_shared<QTemporaryDir>();
    const QString gone = home->filePath(QStringLiteral("gone.txt"));
    // The "gone" row skips this and leaves the path in the settings pointing at nothing. The "no
    // words" row makes a file that opens but yields no word.
    if (!bytes.isEmpty()) {
        QFile file(gone);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    auto f = form_at(home, "[book]\nfile=" + gone.toUtf8() + "\n");
    QVERIFY2(f->loaded, qPrintable(f->load_error));
    QCOMPARE(probe(*f, QStringLiteral("book")), QStringLiteral("大学英语自学教程(下)| 1082"));
    // Exactly one box, and it must name the path, so that the learner knows which book was
    // dropped.
    QCOMPARE(f->msgbox->shown.size(), 1u);
    QVERIFY2(f->msgbox->shown[0].prompt.contains(gone), qPrintable(f->msgbox->shown[0].prompt));
}

// Choices of one run, the exit, and a second run from the same files.
void TestSessionMemory::choices_survive_a_second_run() {
    auto home = std::make_shared<QTemporaryDir>();
    QStringList before;
    {
        // The first window lives in this block only, so it is closed and its settings are written
        // before the second one reads them from the same folder.
        auto f = form_at(home);
        const Controls& c = f->c();
        c.sele_book->findChild<QAction*>(QStringLiteral("CET_4"))->trigger();
        c.options()[3]->click();
        // The last voice, whatever the number of voices installed.
        c.VoiceCB1->setListIndex(c.VoiceCB1->ListCount() - 1);
        c.VoiceCB2->setListIndex(2);
        c.RateSldr->setValue(4);
        c.VolumeSldr->setValue(70);
        c.FormatCB->setListIndex(0);
        // A click toggles. The box is on by default, so this saves "off"; clicked twice, it would
        // prove nothing.
        c.MandarinCK->click();
        c.RepeatSpin->setValue(4);
        c.PauseSpin->setValue(2);
        c.ExportRepeatCK->click();
        c.dispyb->trigger();
        c.sound_on->trigger();
        c.win_TM4->trigger();
        c.ontop->trigger();
        drag_to(*f, QPoint(200, 150));
        QCOMPARE(f->form->pos(), QPoint(200, 150));
        c.win_mini->trigger(); // into the quiz
        // Read after the last choice and before the exit. Both runs go through the names in the
        // same order, so the two lists match place by place.
        for (const QString& what : all_probes + QStringList{QStringLiteral("position")})
            before << probe(*f, what);
        c.win_exit->trigger();
    }
    auto again = form_at(home);
    QStringList after;
    for (const QString& what : all_probes + QStringList{QStringLiteral("position")})
        after << probe(*again, what);
    QCOMPARE(after, before);
}

void TestSessionMemory::full_view_move_is_undone_data() {
    QTest::addColumn<QString>("close"); // how the full view is left
    QTest::addColumn<bool>("drag");     // the learner drags the window while it is open
    QTest::newRow("setup again") << "setup" << false;
    QTest::newRow("back to browse") << "win_mini" << false;
    QTest::newRow("dragged while open") << "setup" << true;
}

// The window system moves a window that grows past the screen's foot; as the full view
// closes the window goes back, and only a place the learner dragged to is saved.
void TestSessionMemory::full_view_move_is_undone() {
    QFETCH(QString, close);
    QFETCH(bool, drag);
    auto home = std::make_shared<QTemporaryDir>();
    {
        // The window is really shown here, since the test is about how it is moved and resized. It
        // starts in the quiz, so the click on setup below opens the full view.
        auto f = form_at(home, QByteArray("[quiz]\nview=true\n[window]\nx=100\ny=300\n"), true);
        const Controls& c = f->c();
        QCOMPARE(f->form->pos(), QPoint(100, 300));
        emit c.setup->Click();
        QCOMPARE(f->form->height(), 559);
        f->form->move(100, 120); // as the window system shows the whole view
        // Lets the move reach the window's handlers before the next step, so that it counts as
        // having happened while the full view was open.
        QCoreApplication::processEvents();
        if (drag)
            drag_to(*f, QPoint(60, 100));
        if (close == u"setup")
            emit c.setup->Click();
        else
            c.win_mini->trigger();
        // Without a drag the window returns from (100, 120) to (100, 300), where it stood before
        // the full view opened. After a drag it stays at (60, 100), the place the learner chose.
        QCOMPARE(f->form->pos(), drag ? QPoint(60, 100) : QPoint(100, 300));
        f->form->move(100, 50); // nor is any other move of the window system kept
        QCoreApplication::processEvents();
        c.win_exit->trigger();
    }
    const QByteArray saved = read_file(home->filePath(QStringLiteral("vocab-trainer.conf")));
    // Looks for x and y on neighbouring lines, so the pair is matched together. The later move to
    // (100, 50) would show up as y=50.
    QVERIFY2(saved.contains(drag ? "x=60\ny=100" : "x=100\ny=300"), saved.constData());
}

void TestSessionMemory::unwritable_settings_folder_is_told_once() {
    auto home = std::make_shared<QTemporaryDir>();
    // A plain file named "config" stands where the folder is needed, so the settings file cannot
    // be created. This holds for any user, whereas missing write permission would not stop root.
    write_file(home->filePath(QStringLiteral("config")), "a file where the folder should be");
    auto window = form_at(home, std::nullopt, false,
                          {.settings = QStringLiteral("config/vocab-trainer.conf")});
    FormFixture& f = *window;
    QVERIFY(f.loaded);
    f.c().RateSldr->setValue(3);
    f.c().VolumeSldr->setValue(20);
    // Changes are saved a little later and not within setValue, so the test waits for the box, up
    // to five seconds. Two changes still bring one box.
    QTRY_COMPARE_WITH_TIMEOUT(f.msgbox->shown.size(), 1u, 5000);
    // A further change and the closing must not tell the same failure again.
    f.c().RateSldr->setValue(-3);
    f.form->Unload();
    QCOMPARE(f.msgbox->shown.size(), 1u);
    QVERIFY(f.msgbox->shown[0].prompt.contains(QStringLiteral("vocab-trainer.conf")));
}

void TestSessionMemory::settings_path_not_a_file_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("folder") << "folder";
}

// A settings path that is not a regular file is neither opened (a FIFO would block the start)
// nor replaced: the defaults, one box at start, none at exit.
void TestSessionMemory::settings_path_not_a_file() {
    QFETCH(QString, kind);
    auto home = std::make_shared<QTemporaryDir>();
    const QString path = home->filePath(QStringLiteral("vocab-trainer.conf"));
    // Only the kind of thing at the path is made here. form_at gets no settings below, because
    // write_file would block on opening a FIFO that nobody reads.
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(path));
    auto first_run = form_at(std::make_shared<QTemporaryDir>());
    {
        auto f = form_at(home);
        QVERIFY(f->loaded);
        QCOMPARE(f->msgbox->shown.size(), 1u);
        QVERIFY2(f->msgbox->shown[0].prompt.contains(QStringLiteral("not a regular file")),
                 qPrintable(f->msgbox->shown[0].prompt));
        for (const QString& what : all_probes)
            QCOMPARE(probe(*f, what), probe(*first_run, what));
        // A changed value gives the window something to save at exit, which puts the path to the
        // test: it must be left as it is, without a second box.
        f->c().RateSldr->setValue(5);
        f->form->Unload();
        QCOMPARE(f->msgbox->shown.size(), 1u);
    }
    const QFileInfo after(path);
    // A regular file in place of the FIFO or the folder would mean that saving had replaced it.
    QVERIFY(kind == u"fifo" ? !after.isFile() && after.exists() : after.isDir());
}

void TestSessionMemory::damaged_settings_moved_aside_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("garbage bytes") << QByteArray("\x89\xfe\x01\x02garbage\xff\xff\n\x00\x13");
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe[speech]\x80rate=\x90\n", 21);
    QTest::newRow("no setting at all") << QByteArray("this is no settings file\nnor this\n");
    // The byte C3 opens a two-byte UTF-8 sequence, but 28 is an ordinary "(" and cannot continue
    // it. The section and the key are well formed, so one bad value is enough to set the file
    // aside.
    QTest::newRow("invalid UTF-8") << QByteArray("[speech]\nvoice_a=\xc3\x28\n");
}

// A file that does not read as settings goes aside whole, with one box; the defaults stand and
// a fresh file is written.
void TestSessionMemory::damaged_settings_moved_aside() {
    QFETCH(QByteArray, bytes);
    auto home = std::make_shared<QTemporaryDir>();
    const QString path = home->filePath(QStringLiteral("vocab-trainer.conf"));
    {
        auto f = form_at(home, bytes);
        QVERIFY(f->loaded);
        QCOMPARE(f->msgbox->shown.size(), 1u);
        QVERIFY2(f->msgbox->shown[0].prompt.contains(QStringLiteral("vocab-trainer.conf.damaged")),
                 qPrintable(f->msgbox->shown[0].prompt));
        QCOMPARE(probe(*f, QStringLiteral("rate")), QStringLiteral("0"));
        // Gives the fresh file a value to recognise; it is written by the time the window goes at
        // the end of this block.
        f->c().RateSldr->setValue(2);
    }
    // The set-aside copy must match byte for byte, so nothing the learner had is lost.
    QCOMPARE(read_file(path + QStringLiteral(".damaged")), bytes);
    const QByteArray fresh = read_file(path);
    QVERIFY2(fresh.contains("rate=2") && !fresh.contains("%"), fresh.constData());
    // A second start reads the fresh file and says nothing more of the damaged one, although that
    // still lies beside it.
    auto again = form_at(home);
    QVERIFY(again->msgbox->shown.empty());
    QCOMPARE(probe(*again, QStringLiteral("rate")), QStringLiteral("2"));
}

// Settings that cannot be saved as the run ends bring no box then (a logout would wait on
// it): the next start shows it, once.
void TestSessionMemory::exit_failure_told_at_next_start() {
    auto home = std::make_shared<QTemporaryDir>();
    const QString path = home->filePath(QStringLiteral("vocab-trainer.conf"));
    {
        auto f = form_at(home);
        QVERIFY(f->loaded);
        QVERIFY(f->msgbox->shown.empty());
        // Done after the start, so loading met no trouble and only saving can fail: a folder now
        // sits where the file should go.
        QVERIFY(QDir().mkpath(path)); // the file cannot be written any more
        f->c().RateSldr->setValue(4);
        f->form->Unload();
        QVERIFY(f->msgbox->shown.empty());
    }
    // With the folder still there, the next start would complain about the path itself. As it is
    // removed with all its contents, the word of the failed save has to be kept somewhere else.
    QVERIFY(QDir(path).removeRecursively());
    {
        auto f = form_at(home);
        QCOMPARE(f->msgbox->shown.size(), 1u);
        QVERIFY2(f->msgbox->shown[0].prompt.contains(QStringLiteral("cannot be saved")),
                 qPrintable(f->msgbox->shown[0].prompt));
    }
    // Once told, the failure is forgotten; otherwise every later start would show the box again.
    auto third = form_at(home);
    QVERIFY(third->msgbox->shown.empty());
}

void TestSessionMemory::reset_settings_starts_from_the_defaults() {
    auto home = std::make_shared<QTemporaryDir>();
    // The file holds values that differ from the defaults, so a window that still read it would
    // fail the comparison below.
    auto window = form_at(home, "[speech]\nrate=-6\n[quiz]\nmode=2\n", false, {.reset = true});
    FormFixture& f = *window;
    auto first_run = form_at(std::make_shared<QTemporaryDir>());
    for (const QString& what : all_probes)
        QCOMPARE(probe(f, what), probe(*first_run, what));
    f.form->Unload();
    QVERIFY(!read_file(home->filePath(QStringLiteral("vocab-trainer.conf"))).contains("rate=-6"));
}

// Three misses keep three lines; a repeated miss adds nothing; a right answer in the review
// book takes its word out.
void TestSessionMemory::missed_words_fill_the_review_book() {
    auto home = std::make_shared<QTemporaryDir>();
    auto f = form_at(home, std::nullopt, true);
    // A copy of the first book's lines. Choosing the review book changes what book() holds, and
    // the misses are to be checked against these.
    const QStringList lines = f->book().book_lines;
    QAction* review = f->c().review_book;
    QCOMPARE(review->text(), QStringLiteral("错词本 (0)"));

    // Word 4 is missed twice, so four misses leave three lines, in the order of the first miss: 4,
    // 9, 20.
    for (int word : {4, 9, 4, 20}) {
        ask(*f, word);
        answer_button(*f, false)->click();
    }
    QCOMPARE(review_lines(*home), (QStringList{lines[4], lines[9], lines[20]}));
    QCOMPARE(review->text(), QStringLiteral("错词本 (3)"));
    ask(*f, 30);
    answer_button(*f, true)->click(); // right outside the review book: it stays as it is
    QCOMPARE(review_lines(*home).size(), 3);

    review->trigger();
    QCOMPARE(f->book().word_total, 3);
    QCOMPARE(f->c().bookname->text(), QStringLiteral("错词本"));
    // Five questions have been answered by now, one of them right, so 0% and an empty progress bar
    // show that changing the book starts the count afresh.
    QCOMPARE(probe(*f, QStringLiteral("score")), QStringLiteral(" 0%"));
    QCOMPARE(f->c().ProgressBar1->value(), 0);

    // The word has another number in the review book than in the first book, so it is looked up by
    // its line.
    const int nine = int(f->book().book_lines.indexOf(lines[9]));
    ask(*f, nine);
    answer_button(*f, true)->click();
    QCOMPARE(review_lines(*home), (QStringList{lines[4], lines[20]}));
    QCOMPARE(review->text(), QStringLiteral("错词本 (2)"));
    QVERIFY(f->msgbox->shown.empty());
}

// There is no review file yet. Choosing it shows one box and leaves the current book loaded.
void TestSessionMemory::empty_review_book_keeps_the_book() {
    auto f = form_at(std::make_shared<QTemporaryDir>());
    f->c().review_book->trigger();
    QCOMPARE(f->msgbox->shown.size(), 1u);
    QCOMPARE(probe(*f, QStringLiteral("book")), QStringLiteral("大学英语自学教程(下)| 1082"));
}

// Every word of the review book was answered right in the last run: the file holds only its
// mark, and the box says it is empty, not unreadable.
void TestSessionMemory::saved_review_book_found_empty() {
    auto home = std::make_shared<QTemporaryDir>();
    const QString review = home->filePath(QStringLiteral("错词本.txt"));
    // These three bytes are the UTF-8 byte order mark, all that remains of the file when the last
    // word is taken out.
    write_file(review, "\xEF\xBB\xBF");
    auto f = form_at(home, QStringLiteral("[book]\nfile=%1\n").arg(review).toUtf8());
    QVERIFY(f->loaded);
    QCOMPARE(f->msgbox->shown.size(), 1u);
    QVERIFY2(f->msgbox->shown[0].prompt.contains(QStringLiteral("empty")),
             qPrintable(f->msgbox->shown[0].prompt));
    QVERIFY(!f->msgbox->shown[0].prompt.contains(QStringLiteral("cannot be read")));
    QCOMPARE(probe(*f, QStringLiteral("book")), QStringLiteral("大学英语自学教程(下)| 1082"));
}

void TestSessionMemory::small_review_book_to_its_end_data() {
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("option"); // the quiz mode
    QTest::addColumn<QByteArray>("line_end");
    QTest::newRow("two words, mode 1") << 2 << 1 << QByteArray("\r\n");
    QTest::newRow("three words, mode 4") << 3 << 4 << QByteArray("\r\n");
    // The file starts with bare LF, but review_lines splits at CRLF only, so the counts hold only
    // if the first removal rewrites the whole file with CRLF.
    QTest::newRow("three words, LF only") << 3 << 1 << QByteArray("\n");
}

// A review book of fewer than four words asks with four different choices, the right one
// among them; its last word answered right empties it, one box says so, and the book before
// it comes back.
void TestSessionMemory::small_review_book_to_its_end() {
    QFETCH(int, words);
    QFETCH(int, option);
    QFETCH(QByteArray, line_end);
    auto home = std::make_shared<QTemporaryDir>();
    // Starts from a book other than the default, so that coming back to it at the end cannot be
    // mistaken for falling back to the default.
    auto f = form_at(home, QByteArray("[book]\nbuiltin=CET_4\n"), true);
    const QStringList cet4 = f->book().book_lines;
    QByteArray file("\xEF\xBB\xBF");
    for (int i = 0; i < words; ++i)
        file += cet4[10 * i + 5].toUtf8() + line_end;
    write_file(home->filePath(QStringLiteral("错词本.txt")), file);
    f->c().review_book->trigger();
    QCOMPARE(f->book().word_total, words);
    if (option != 1)
        f->c().options()[std::size_t(option - 1)]->click();

    // With three words, `left` runs 3, 2, 1 while `word` runs 0, 1, 2, and the file shrinks to 2,
    // 1 and 0 lines. The rising number relies on the loaded book keeping its words while the file
    // loses them.
    for (int left = words; left > 0; --left) {
        const int word = words - left;
        ask(*f, word);
        // A set drops repeated texts, so fewer than four entries means that two buttons offered
        // the same choice.
        QSet<QString> shown;
        for (CommandButton* b : f->c().answers())
            shown.insert(b->text());
        QCOMPARE(shown.size(), 4);
        QCOMPARE(answer_button(*f, true)->text(), f->book().cn_list[std::size_t(word)]);
        // Checked before each answer, so the box can only come from the last one.
        QVERIFY(f->msgbox->shown.empty());
        answer_button(*f, true)->click();
        QCOMPARE(review_lines(*home).size(), left - 1);
    }
    QCOMPARE(f->msgbox->shown.size(), 1u);
    QCOMPARE(f->msgbox->shown[0].prompt, QStringLiteral("The review book is empty now."));
    QCOMPARE(probe(*f, QStringLiteral("book")), QStringLiteral("大学英语四级词汇| 4614"));
    QCOMPARE(f->form->book_menu().current().builtin, QStringLiteral("CET_4"));
    QCOMPARE(f->c().review_book->text(), QStringLiteral("错词本 (0)"));
}

void TestSessionMemory::unwritable_review_book_is_told_once() {
    auto home = std::make_shared<QTemporaryDir>();
    // Here too a plain file blocks the folder, so none of the three misses below can be stored,
    // yet only the first may bring a box.
    write_file(home->filePath(QStringLiteral("data")), "a file where the folder should be");
    auto window = form_at(home, std::nullopt, true,
                          {.review = QStringLiteral("data/vocab-trainer/错词本.txt")});
    FormFixture& f = *window;
    for (int word : {3, 5, 7}) {
        ask(f, word);
        answer_button(f, false)->click();
        QVERIFY(f.c().Timer1->Enabled()); // the quiz goes on
    }
    QCOMPARE(f.msgbox->shown.size(), 1u);
    QVERIFY(f.msgbox->shown[0].prompt.contains(QStringLiteral("错词本.txt")));
}

void TestSessionMemory::answer_keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("clicked"); // 1..4: answer1..answer4; 0: none

    QTest::newRow("1 top left") << int(Qt::Key_1) << false << "quiz" << 1;
    QTest::newRow("2 top right") << int(Qt::Key_2) << false << "quiz" << 2;
    QTest::newRow("3 bottom left") << int(Qt::Key_3) << false << "quiz" << 3;
    QTest::newRow("4 bottom right") << int(Qt::Key_4) << false << "quiz" << 4;
    QTest::newRow("keypad 2") << int(Qt::Key_2) << true << "quiz" << 2;
    QTest::newRow("keypad 4") << int(Qt::Key_4) << true << "quiz" << 4;
    QTest::newRow("5") << int(Qt::Key_5) << false << "quiz" << 0;
    QTest::newRow("0") << int(Qt::Key_0) << false << "quiz" << 0;
    QTest::newRow("browse mode") << int(Qt::Key_1) << false << "browse" << 0;
    QTest::newRow("reader box focused") << int(Qt::Key_1) << false << "reader" << 0;
    // Key 1 would answer in a normal quiz; here the book is too small to put a question on the
    // buttons.
    QTest::newRow("too few words") << int(Qt::Key_1) << false << "no answers" << 0;
    QTest::newRow("ctrl+1") << int(Qt::Key_1) << false << "ctrl" << 0;
}

void TestSessionMemory::answer_keys() {
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(QString, state);
    QFETCH(int, clicked);

    auto f = form_at(std::make_shared<QTemporaryDir>(), std::nullopt, true);
    // A widget takes the keyboard focus only in the active window, so this comes before the
    // setFocus calls.
    QApplication::setActiveWindow(f->form.get());
    if (state == u"browse") {
        emit f->c().Timer1->Timer();
    } else if (state == u"no answers") {
        // Set by hand because ask() would plan a full question. The tick then finds a single word
        // in quiz mode.
        f->book().word_total = 1;
        f->quiz().auto_mode = false;
        emit f->c().Timer1->Timer();
    } else {
        ask(*f, 6);
    }
    // The key goes to a widget that is not an answer button, so a click shows that the window
    // passes digits on. In the "reader" state the text box has the focus and the digit belongs to
    // it.
    QWidget* target = f->c().setup;
    if (state == u"reader") {
        f->c().MainTxtBox->setFocus();
        target = f->c().MainTxtBox;
    } else {
        f->c().setup->setFocus();
    }
    // Made after the question is up, so only clicks caused by the key are counted. The spies are
    // held by pointer because QSignalSpy can be neither copied nor moved.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (CommandButton* b : f->c().answers())
        spies.push_back(std::make_unique<QSignalSpy>(b, &CommandButton::Click));

    Qt::KeyboardModifiers modifiers = keypad ? Qt::KeypadModifier : Qt::NoModifier;
    if (state == u"ctrl")
        modifiers |= Qt::ControlModifier;
    QTest::keyClick(target, Qt::Key(key), modifiers);
    // Looks at all four buttons, so a key that pressed the wrong one fails too. With clicked = 2,
    // index 1 must have one click and the others none; with 0, none may have any.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(spies[std::size_t(i)]->size(), i + 1 == clicked ? 1 : 0);
    if (clicked)
        QVERIFY(f->c().Label15->text() != QString()); // judged through the click handler
}

// The test class is declared in this source file, so the moc output is included below; without it
// the Q_OBJECT class would not link.
QTEST_MAIN(TestSessionMemory)
#include "test_session_memory.moc"
