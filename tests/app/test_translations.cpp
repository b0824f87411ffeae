// The program's own messages in Chinese under the default locale, English under an English
// one; the fixed captions stay as they are. (translations_complete.sh checks that every
// message of the sources is in the translation.)

#include "app/speech_panel.h"
#include "app/translations.h"
#include "speech/file_stream.h"
#include "state/system_error.h"
#include "tests/app/form_fixture.h"
#include "text/text_file.h"
#include "wordbook/splitter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// One entry of the translation source: the message as the code writes it and the context it is
// looked up under. Every entry needs its own copy of the context, because the XML gives it once
// for a whole group of messages.
struct Message {
    QString context, source, translation;
    bool unfinished = false;
};

// Walks the XML as a stream and adds an entry at each translation element, the last part of a
// message that is read here. A file that cannot be opened gives an empty list, and malformed XML
// ends the loop with the entries read so far, so the caller has to check the size.
std::vector<Message> read_ts(const QString& path) {
    std::vector<Message> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&file);
    QString context;
    Message m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // The name stands ahead of the messages of its context, so the value is kept until the
        // next name replaces it.
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            // Assigning the whole struct clears what the message before left in m.
            m = {context, xml.readElementText(), {}, false};
        } else if (xml.name() == QLatin1String("translation")) {
            // The attributes must be read first: readElementText moves the reader on to the end
            // tag, which has none.
            m.unfinished =
                xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            m.translation = xml.readElementText();
            out.push_back(m);
        }
    }
    return out;
}

// One Han character is enough, so a translation that keeps Latin parts such as MP3 still counts as
// Chinese.
bool has_han(const QString& text) {
    for (const QChar c : text)
        if (c.script() == QChar::Script_Han)
            return true;
    return false;
}

// Sorted because a translation may put its arguments in another order: "%2 of %1" and "%1: %2"
// both give %1, %2. Repeats are kept, so a placeholder used twice in the source must be used twice
// in the translation. Only the first digit is taken, so %12 counts as %1.
QStringList placeholders(const QString& text) {
    QStringList out;
    for (const auto& m : QRegularExpression(QStringLiteral("%\\d")).globalMatch(text))
        out << m.captured();
    out.sort();
    return out;
}

} // namespace

// Qt Test runs the slots in the order declared here, with each _data slot ahead of its test. The
// translation installed on the application is shared by them all.
class TestTranslations final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void language_from_locale_data();
    void language_from_locale();
    void translation_beside_or_installed_data();
    void translation_beside_or_installed();
    void every_message_in_chinese();
    void messages_shown_in_chinese();
    void fixed_captions_stay();
    void system_errors_in_chinese_data();
    void system_errors_in_chinese();
    void a_failed_save_names_its_reason_in_chinese();
};

// Runs before the other tests, which look up their Chinese texts through the translation installed
// here. If it fails, Qt Test runs none of them.
void TestTranslations::initTestCase() {
    QVERIFY(install_translation(*qApp, {QStringLiteral(VT_TRANSLATIONS_DIR)}, false));
}

void TestTranslations::language_from_locale_data() {
    QTest::addColumn<QByteArray>("lc_all");
    QTest::addColumn<QByteArray>("lc_messages");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<bool>("english");
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << false;
    QTest::newRow("C") << QByteArray() << QByteArray() << QByteArray("C.UTF-8") << false;
    QTest::newRow("Chinese") << QByteArray() << QByteArray() << QByteArray("zh_CN.UTF-8") << false;
    QTest::newRow("English") << QByteArray() << QByteArray() << QByteArray("en_US.UTF-8") << true;
    QTest::newRow("bare en") << QByteArray() << QByteArray() << QByteArray("en") << true;
    // The row holds two languages that disagree, so the result shows which variable was used.
    QTest::newRow("LC_MESSAGES over LANG")
        << QByteArray() << QByteArray("en_GB.UTF-8") << QByteArray("zh_CN.UTF-8") << true;
    // German in LC_ALL gives false although both other variables are English: the first variable
    // that is set decides, and the later ones are not searched for English.
    QTest::newRow("LC_ALL over both")
        << QByteArray("de_DE.UTF-8") << QByteArray("en_GB") << QByteArray("en_US") << false;
    QTest::newRow("not English, starting with en")
        << QByteArray() << QByteArray() << QByteArray("eo.UTF-8") << false;
}

// The three values are passed as arguments, so the rows need no change to the environment of the
// test process.
void TestTranslations::language_from_locale() {
    QFETCH(QByteArray, lc_all);
    QFETCH(QByteArray, lc_messages);
    QFETCH(QByteArray, lang);
    QFETCH(bool, english);
    QCOMPARE(english_locale(lc_all, lc_messages, lang), english);
}

void TestTranslations::translation_beside_or_installed_data() {
    QTest::addColumn<QString>("qm_folder"); // under the prefix; empty: no translation anywhere
    QTest::newRow("beside the program, as built") << "bin/translations";
    QTest::newRow("installed") << "share/vocab-trainer/translations";
    QTest::newRow("missing") << "";
}

// The program in <prefix>/bin finds its translation in either place.
void TestTranslations::translation_beside_or_installed() {
    QFETCH(QString, qm_folder);
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    // QFile::copy makes no folders, so the folder is made first. With an empty qm_folder nothing
    // is copied and the prefix holds only bin.
    if (!qm_folder.isEmpty()) {
        QVERIFY(QDir(prefix.path()).mkpath(qm_folder));
        QVERIFY(
            QFile::copy(QStringLiteral(VT_TRANSLATIONS_DIR "/vocab-trainer_zh_CN.qm"),
                        prefix.filePath(qm_folder + QStringLiteral("/vocab-trainer_zh_CN.qm"))));
    }
    const QStringList dirs = translation_dirs(prefix.filePath(QStringLiteral("bin")));
    // The result must be false in the row without a file, so a missing translation is reported to
    // the caller. The tests that follow still expect Chinese, so they rely on these calls leaving
    // the one from initTestCase in effect.
    QCOMPARE(install_translation(*qApp, dirs, false), !qm_folder.isEmpty());
    QVERIFY(install_translation(*qApp, dirs, true)); // English needs none
}

// Each entry of the translation reads in Chinese with the same placeholders and line breaks.
void TestTranslations::every_message_in_chinese() {
    const std::vector<Message> messages = read_ts(QStringLiteral(VT_TS_FILE));
    // An unreadable file gives an empty list, and the loop below would then pass without checking
    // anything.
    QVERIFY(messages.size() > 40);
    for (const Message& m : messages) {
        // The text comes from the installed translation, not from the XML, so this also covers the
        // step from one to the other. Without an entry translate returns the source itself, which
        // the first check below catches.
        const QString shown =
            QCoreApplication::translate(qPrintable(m.context), qPrintable(m.source));
        const QString where = m.context + QStringLiteral(": ") + m.source;
        QVERIFY2(shown != m.source && has_han(shown), qPrintable(where));
        QCOMPARE(placeholders(shown), placeholders(m.source));
        QCOMPARE(shown.count(QLatin1Char('\n')), m.source.count(QLatin1Char('\n')));
    }
}

// Messages as the window shows them, in Chinese.
void TestTranslations::messages_shown_in_chinese() {
    FormFixture f;
    f.c().review_book->trigger(); // the review book is empty on a first run
    QCOMPARE(f.msgbox->shown.size(), std::size_t(1));
    QCOMPARE(f.msgbox->shown[0].prompt,
             QStringLiteral("错词本里还没有单词。测试中答错的每个单词都会记在那里。"));
    QCOMPARE(f.msgbox->shown[0].title, QStringLiteral("单词库"));

    // A second window whose voice factory fails. It sets the status before it returns null, and
    // the load error must carry that detail, untranslated, on a line after the Chinese sentence.
    FormFixture no_engine(false, [](Services& s) {
        s.create_voice = [](speech::Status* status) -> std::unique_ptr<speech::Voice> {
            *status = speech::Status::failure(QStringLiteral("(detail)"));
            return nullptr;
        };
    });
    QVERIFY(!no_engine.loaded);
    QCOMPARE(no_engine.load_error, QStringLiteral("语音引擎无法启动，程序不能运行。\n(detail)"));

    // The toolkit's own button in the box, too.
    QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));

    // The box after an export, like every other box.
    QTemporaryDir dir;
    f.c().MainTxtBox->setText(QStringLiteral("Rendered to a file."));
    // The path is set before the click that starts the export. The folder is a local of this
    // function, so it outlives the wait below.
    f.dialog->pick(dir.filePath(QStringLiteral("out.mp3")));
    f.c().txt2wav->click();
    // The export renders on a thread of its own; its end shows the box.
    QElapsedTimer guard;
    guard.start();
    // Events must be processed here for the end of the export to reach this thread. After two
    // minutes the loop gives up, and the count below fails instead of the test hanging.
    while (f.form->speech_panel().exports().exporting() && guard.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The first box is the one from the empty review book, so the export's is at index 1.
    QCOMPARE(f.msgbox->shown.size(), std::size_t(2));
    QCOMPARE(f.msgbox->shown[1].prompt, QStringLiteral("MP3 文件已成功写入！"));
    QCOMPARE(f.msgbox->shown[1].title, QStringLiteral("文件已保存"));

    wordbook::IntakeReport report;
    report.words = 3;
    report.skipped_lines = 1;
    QCOMPARE(wordbook::intake_message(report),
             QStringLiteral("已载入 3 个单词。 有 1 行不是“单词[音标]释义”的格式，已略去。"));
}

// Runs with the Chinese translation installed, so an English caption here shows that it is not
// looked up. The exit caption is Chinese in either language.
void TestTranslations::fixed_captions_stay() {
    FormFixture f;
    QCOMPARE(f.c().SpeakBtn->text(), QStringLiteral("Speak"));
    QCOMPARE(f.c().txt2wav->text(), QStringLiteral("TXT2WAV"));
    QCOMPARE(f.c().win_exit->text(), QStringLiteral("退出"));
    QCOMPARE(open_text_title, QStringLiteral("Open a Text File"));
}

void TestTranslations::system_errors_in_chinese_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("ENOENT") << ENOENT << QStringLiteral("没有这个文件或文件夹");
    QTest::newRow("EACCES") << EACCES << QStringLiteral("权限被拒绝");
    QTest::newRow("ENOSPC") << ENOSPC << QStringLiteral("磁盘空间不足");
    QTest::newRow("EROFS") << EROFS << QStringLiteral("磁盘是只读的");
    QTest::newRow("EISDIR") << EISDIR << QStringLiteral("它是一个文件夹");
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << QStringLiteral("名称太长");
    QTest::newRow("EIO") << EIO << QStringLiteral("磁盘读写出错");
}

void TestTranslations::system_errors_in_chinese() {
    QFETCH(int, error);
    QFETCH(QString, reason);
    QCOMPARE(system_error_text(error), reason);
}

// A file that cannot be written: the whole line in Chinese, the reason too.
void TestTranslations::a_failed_save_names_its_reason_in_chinese() {
    // The temporary folder exists but its subfolder "gone" is never made, so opening the file
    // fails with ENOENT.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone/out.wav"));
    speech::FileStream stream;
    const speech::Status opened = stream.Open(path);
    QVERIFY(!opened.ok);
    QVERIFY2(opened.message.contains(QStringLiteral("没有这个文件或文件夹")),
             qPrintable(opened.message));
    // The system's own English wording must not stand beside the Chinese reason.
    QVERIFY2(!opened.message.contains(QStringLiteral("No such")), qPrintable(opened.message));

    // A name longer than names go: the reason the system gives, from the program's table.
    const text::TextResult read = text::read_text_file(dir.filePath(QString(300, u'n')));
    QVERIFY(!read.ok);
    // 300 letters exceed the 255 bytes that common Linux file systems allow for a name, so the
    // read fails with ENAMETOOLONG. The full stop belongs to the message around the reason, as the
    // table's text has none.
    QVERIFY2(read.message.endsWith(QStringLiteral("名称太长。")), qPrintable(read.message));
}

// The application must exist before the tests run, since they create widgets and install
// translations on qApp. The number of failed tests becomes the exit code.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestTranslations test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_translations.moc"
