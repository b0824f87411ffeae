#include "tests/small_disk.h"
#include "tests/wordbook/tests.h"
#include "text/text_file.h"
#include "wordbook/review_book.h"
#include "wordbook/splitter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

using namespace wordbook;

namespace {

const QString abandon = QStringLiteral("abandon[2'b9nd2n]vt.丢弃；放弃，抛弃");
const QString ability = QStringLiteral("ability[2'bIlItI]n.能力；本领");

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray book_bytes(const QStringList& lines) {
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

} // namespace

class ReviewBookTest final : public QObject {
    Q_OBJECT
private slots:
    void wrong_wrong_again_then_right();
    void loads_as_a_word_book();
    void two_writers_keep_every_word();
    void unwritable_folder_is_reported();
    void unreadable_file_is_never_replaced();
    void full_disk_keeps_the_book_data();
    void full_disk_keeps_the_book();
};

// The bytes after each step: a miss adds the line once, a right answer takes it out.
void ReviewBookTest::wrong_wrong_again_then_right() {
    QTemporaryDir dir;
    ReviewBook book(dir.filePath(QStringLiteral("sub/错词本.txt")));
    QCOMPARE(book.count(), 0);

    ReviewBook::Change change = book.add(abandon);
    QVERIFY2(change.ok, qPrintable(change.message));
    QVERIFY(change.changed);
    QCOMPARE(file_bytes(book.path()), book_bytes({abandon}));

    change = book.add(abandon);
    QVERIFY(change.ok);
    QVERIFY(!change.changed);
    QCOMPARE(file_bytes(book.path()), book_bytes({abandon}));

    QVERIFY(book.add(ability).changed);
    QCOMPARE(file_bytes(book.path()), book_bytes({abandon, ability}));
    QCOMPARE(book.count(), 2);

    change = book.remove(abandon);
    QVERIFY(change.ok);
    QVERIFY(change.changed);
    QCOMPARE(file_bytes(book.path()), book_bytes({ability}));
    QVERIFY(!book.remove(abandon).changed);
    QCOMPARE(book.count(), 1);
    QCOMPARE(ReviewBook::caption(book.count()), QStringLiteral("错词本 (1)"));
}

// The review book is read by the same intake as every external book.
void ReviewBookTest::loads_as_a_word_book() {
    QTemporaryDir dir;
    ReviewBook book(dir.filePath(QStringLiteral("错词本.txt")));
    QVERIFY(book.add(abandon).ok);
    QVERIFY(book.add(ability).ok);

    const text::TextResult text = text::read_text_file(book.path());
    QVERIFY2(text.ok, qPrintable(text.message));
    WordBook state;
    const IntakeReport report = book_intake(state, text.text);
    QVERIFY(report.clean());
    QCOMPARE(state.word_total, 2);
    QCOMPARE(state.en_list[0], QStringLiteral("abandon"));
    QCOMPARE(state.en_list[1], QStringLiteral("ability"));
}

// Two copies of the program adding at the same time: every word of both ends up in the file.
void ReviewBookTest::two_writers_keep_every_word() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("错词本.txt"));
    constexpr int per_writer = 40;
    auto writer = [&](QChar tag, bool* all_ok) {
        ReviewBook book(path);
        for (int i = 0; i < per_writer; ++i) {
            const QString line = QStringLiteral("%1word%2[w]n.词").arg(tag).arg(i);
            const auto change = book.add(line);
            if (!change.ok)
                qWarning("%s", qPrintable(change.message));
            *all_ok = change.ok && *all_ok;
            // Answers come seconds apart; a writer that never paused could keep the lock from
            // the other one's polling for longer than it waits.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    bool ok_a = true, ok_b = true;
    std::thread a(writer, QChar(u'a'), &ok_a);
    std::thread b(writer, QChar(u'b'), &ok_b);
    a.join();
    b.join();
    QVERIFY(ok_a && ok_b);

    const QStringList lines = ReviewBook(path).lines();
    QCOMPARE(lines.size(), 2 * per_writer);
    for (int i = 0; i < per_writer; ++i) {
        QVERIFY(lines.contains(QStringLiteral("aword%1[w]n.词").arg(i)));
        QVERIFY(lines.contains(QStringLiteral("bword%1[w]n.词").arg(i)));
    }
}

// A folder that cannot be made (its parent is a file) fails with the file named, and writes
// nothing.
void ReviewBookTest::unwritable_folder_is_reported() {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("data")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ReviewBook book(dir.filePath(QStringLiteral("data/vocab-trainer/错词本.txt")));
    const ReviewBook::Change change = book.add(abandon);
    QVERIFY(!change.ok);
    QVERIFY2(change.message.contains(QStringLiteral("错词本.txt")), qPrintable(change.message));
    QCOMPARE(book.count(), 0);
}

// A file that is there but cannot be read (here: a folder by that name) keeps what it holds.
void ReviewBookTest::unreadable_file_is_never_replaced() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("错词本.txt"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("错词本.txt")));
    ReviewBook book(path);
    QVERIFY(!book.add(abandon).ok);
    QVERIFY(QFileInfo(path).isDir());
}

void ReviewBookTest::full_disk_keeps_the_book_data() {
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("room"); // bytes left on the disk
    QTest::newRow("36 words, no room") << 36 << 0;
    QTest::newRow("300 words, 4 KB of room") << 300 << 4096;
    QTest::newRow("2000 words, 8 KB of room") << 2000 << 8192;
}

// A miss on a full disk keeps the book as it was, and says why in plain words.
void ReviewBookTest::full_disk_keeps_the_book() {
    VT_SKIP_WITHOUT_SMALL_DISK();
    QFETCH(int, words);
    QFETCH(int, room);
    ReviewBook book(small_disk::folder() + QStringLiteral("/data/错词本.txt"));
    QStringList lines;
    for (int i = 0; i < words; ++i)
        lines << QStringLiteral("word%1[w2:d]n.单词%1；字").arg(i);
    {
        QFile file(book.path());
        QDir().mkpath(QFileInfo(book.path()).absolutePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(book_bytes(lines)), book_bytes(lines).size());
    }
    const QByteArray before = file_bytes(book.path());
    QVERIFY(small_disk::fill(room));
    const ReviewBook::Change added = book.add(ability);
    const ReviewBook::Change removed = book.remove(lines.first());
    small_disk::empty();
    for (const ReviewBook::Change& change : {added, removed}) {
        QVERIFY(!change.ok);
        QVERIFY(!change.changed);
        QVERIFY2(change.message.contains(QStringLiteral("no space left on the disk")) &&
                     change.message.contains(QStringLiteral("错词本.txt")),
                 qPrintable(change.message));
    }
    QCOMPARE(file_bytes(book.path()), before);
    QCOMPARE(QDir(QFileInfo(book.path()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("错词本.txt")});
    // With room again, the miss is kept.
    const ReviewBook::Change later = book.add(ability);
    QVERIFY2(later.ok && later.changed, qPrintable(later.message));
    QCOMPARE(book.count(), words + 1);
}

int run_review_book_tests(int argc, char** argv) {
    ReviewBookTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_review_book.moc"
