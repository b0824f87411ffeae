/*
 * Checks the built-in books against a fixed table and checks which wordlib folder is picked for a
 * given layout of folders. Each book row is followed from its menu position through lookup and
 * text to a filled WordBook, so a wrong count shows up whether the catalogue, the resources or the
 * intake causes it. The folder rows build their layout in a temporary directory, and only the
 * resulting path is compared.
 */
#include "tests/wordbook/tests.h"
#include "wordbook/catalogue.h"
#include "wordbook/splitter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace wordbook;

class CatalogueTest final : public QObject {
    Q_OBJECT
private slots:
    void builtin_book_data();
    void builtin_book();
    void unknown_entry();
    void wordlib_folder_choice_data();
    void wordlib_folder_choice();
};

void CatalogueTest::builtin_book_data() {
    QTest::addColumn<int>("menu_index");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("words");
    QTest::addColumn<QString>("first_line");

    QTest::newRow("ZK_1") << 0 << "ZK_1" << QStringLiteral("大学自考(上)")
                          << QStringLiteral("大学英语自学教程(上)") << 1559 << QString();
    QTest::newRow("ZK_2") << 1 << "ZK_2" << QStringLiteral("大学自考(下)")
                          << QStringLiteral("大学英语自学教程(下)") << 1082 << QString();
    QTest::newRow("CET_4") << 2 << "CET_4" << QStringLiteral("大学四级词汇")
                           << QStringLiteral("大学英语四级词汇") << 4614
                           << QStringLiteral("abandon[2'b9nd2n]vt.丢弃；放弃，抛弃");
    QTest::newRow("CET_6") << 3 << "CET_6" << QStringLiteral("大学六级词汇")
                           << QStringLiteral("大学英语六级词汇") << 2089 << QString();
}

void CatalogueTest::builtin_book() {
    QFETCH(int, menu_index);
    QFETCH(QString, entry);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    QFETCH(int, words);
    QFETCH(QString, first_line);

    // QCOMPARE leaves the function when it fails, so a shorter catalogue stops here and is not
    // indexed past its end below.
    QCOMPARE(builtin_books().size(), 4u);
    const BuiltinBook& book = builtin_books()[menu_index];
    QCOMPARE(book.entry, entry);
    // Compares addresses, not contents: the lookup has to return a pointer into the same lasting
    // storage that builtin_books() gives out.
    QCOMPARE(find_builtin_book(entry), &book);
    QCOMPARE(book.caption, caption);
    QCOMPARE(book.title, title);
    QCOMPARE(book.words, words);

    const text::TextResult text = builtin_book_text(book);
    QVERIFY2(text.ok, qPrintable(text.message));
    // The intake does not count text after the last CR LF as a word, so a book without this ending
    // would lose its last entry.
    QVERIFY(text.text.endsWith(u"\r\n"));
    QVERIFY(!text.text.contains(QChar::ReplacementCharacter));
    // Joins add CR LF exactly where a resource lacks one: no merged and no blank lines.
    QCOMPARE(text.text.count(u"\r\n"), words);
    QVERIFY(!text.text.contains(u"\r\n\r\n"));
    if (!first_line.isEmpty())
        QVERIFY(text.text.startsWith(first_line + QStringLiteral("\r\n")));

    auto state = std::make_unique<WordBook>();
    const IntakeReport report = book_intake(*state, text.text);
    QVERIFY(report.clean());
    QCOMPARE(state->word_total, words);
    // An empty headword is a valid entry for the intake, so clean() would not notice a book line
    // that starts with a bracket.
    for (int i = 0; i < words; ++i)
        QVERIFY2(!state->en_list[i].isEmpty(), qPrintable(state->book_lines[i]));
}

void CatalogueTest::unknown_entry() {
    QCOMPARE(find_builtin_book(u"other_lib"), nullptr);
    QVERIFY(!builtin_resource_text(100).ok);
    QVERIFY(builtin_resource_text(111).ok);
}

void CatalogueTest::wordlib_folder_choice_data() {
    QTest::addColumn<bool>("beside");
    QTest::addColumn<QList<bool>>("in_data"); // which data folders hold a wordlib
    QTest::addColumn<QString>("expected");    // "program", "data0", "data1"

    QTest::newRow("beside the program") << true << QList<bool>{true, true} << "program";
    // data0 exists but holds no wordlib, so it is passed over and the answer is data1/wordlib.
    QTest::newRow("installed: first data folder that has one")
        << false << QList<bool>{false, true} << "data1";
    // The answer is a path even when no wordlib exists: data0/wordlib, which nothing has created.
    QTest::newRow("nowhere: first data folder") << false << QList<bool>{false, false} << "data0";
    QTest::newRow("nowhere and no data folders") << false << QList<bool>{} << "program";
}

void CatalogueTest::wordlib_folder_choice() {
    QFETCH(bool, beside);
    QFETCH(QList<bool>, in_data);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    QVERIFY(dir.mkpath(QStringLiteral("program")));
    if (beside)
        QVERIFY(dir.mkpath(QStringLiteral("program/wordlib")));
    QStringList data_dirs;
    for (qsizetype i = 0; i < in_data.size(); ++i) {
        const QString name = QStringLiteral("data%1").arg(i);
        // The data folder itself is made in each case, so a false entry means that only the
        // wordlib inside it is missing.
        QVERIFY(dir.mkpath(name));
        if (in_data[i])
            QVERIFY(dir.mkpath(name + QStringLiteral("/wordlib")));
        data_dirs << dir.filePath(name);
    }
    QCOMPARE(wordlib_folder(dir.filePath(QStringLiteral("program")), data_dirs),
             dir.filePath(expected + QStringLiteral("/wordlib")));
}

int run_catalogue_tests(int argc, char** argv) {
    CatalogueTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_catalogue.moc"
