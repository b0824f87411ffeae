// The look-up: WordNet's files searched and parsed, base forms by its morphology, and the
// entries and senses a word gets from the books and the database.

#include "lookup/lookup.h"
#include "lookup/morphology.h"
#include "lookup/wordnet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lookup;

namespace {

// The installed database, or a skip that says why.
bool have_wordnet() {
    // The verb index stands for the whole database here. A partly installed database would pass
    // this check and then fail in the tests that rely on it, not be skipped.
    return QFile::exists(WordNet::default_folder() + QStringLiteral("/index.verb"));
}

// The key serves as the book's name too, and the path stays empty: the lines come from memory, so
// no file is involved.
BookSource book(const QString& key, const QStringList& lines) {
    return {key, key, {}, lines};
}

// The bytes go out without text translation, because small_database counts byte offsets in what it
// writes. The file closes when f goes out of scope, so it is complete once the helper returns. A
// failed check here leaves only the helper: the calling test is marked failed but runs on.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// The slots share no state: they build their own Lookup or WordNet, or call a free function. Those
// that need the installed database skip themselves when it is absent; the rest work on literal
// text or a temporary folder.
class TestLookup final : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs a slot named with _data first, then the slot without that ending once per row.
    // The column names and types set there must match the QFETCH lines.
    void find_line_data();
    void find_line();
    void parse_synset_data();
    void parse_synset();
    void small_database();
    void base_forms_data();
    void base_forms();
    void normal_form_data();
    void normal_form();
    void word_at_data();
    void word_at();
    void look_up_data();
    void look_up();
    void went_is_go();
    void without_wordnet();
    void own_books_read_at_each_look_up();
    void line_kept_for_a_new_word_data();
    void line_kept_for_a_new_word();
};

// An empty line column means that the key must not be found.
void TestLookup::find_line_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("first") << QByteArray("able") << QByteArray("able a 1");
    // When find_line cuts off the final line end, this is the row whose line stops at the end of
    // the text instead of at a line break.
    QTest::newRow("last") << QByteArray("zoo") << QByteArray("zoo n 1");
    QTest::newRow("middle") << QByteArray("give") << QByteArray("give v 44");
    // The file is sorted by byte value: blank (0x20) comes before underscore (0x5F), which comes
    // before n (0x6E). So "give v", "give_up" and "given" stand in that order, and a comparison
    // that ranks the underscore otherwise would take the wrong half.
    QTest::newRow("phrase after its first word")
        << QByteArray("give_up") << QByteArray("give_up v 12");
    // "give v 44" begins with "giv", so comparing the start of the line is not enough: the key
    // must be followed by the blank that ends the field.
    QTest::newRow("prefix of a key is not the key") << QByteArray("giv") << QByteArray();
    QTest::newRow("before every line") << QByteArray("aa") << QByteArray();
    QTest::newRow("after every line") << QByteArray("zzz") << QByteArray();
    // The licence lines begin with a blank, so their first field is empty and would equal an empty
    // key.
    QTest::newRow("licence lines are no key") << QByteArray("") << QByteArray();
}

void TestLookup::find_line() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, line);
    const QByteArray text("  1 This software and database is being provided\n"
                          "  2 under the following license.\n"
                          "able a 1\nbe v 13\ngive v 44\ngive_up v 12\ngiven n 2\nzoo n 1\n");
    // The namespace must be spelled out: inside a member function the bare name finds the slot
    // find_line, not the function under test. The same holds for parse_synset, normal_form and
    // word_at.
    QCOMPARE(lookup::find_line(text, key).toByteArray(), line);
    // Without the final line end too.
    QCOMPARE(lookup::find_line(text.chopped(1), key).toByteArray(), line);
}

void TestLookup::parse_synset_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("synonyms");
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QStringList>("examples");
    // The 03 announces three words, each followed by a number that is not part of it, and the
    // links after them are passed over. In the text after the bar, the semicolon inside the
    // definition stays; the one before the first quoted example goes.
    QTest::newRow("two examples")
        << QByteArray("01835496 38 v 03 travel 0 go 0 move 0 002 @ 01831531 v 0000 + 09629752 n "
                      "0101 01 + 01 00 | change location; move, travel, or proceed; \"How fast "
                      "does your new car go?\"; \"We travelled from Rome to Naples\"  ")
        << QStringList{"travel", "go", "move"}
        << QString("change location; move, travel, or proceed")
        << QStringList{"How fast does your new car go?", "We travelled from Rome to Naples"};
    // The marker "(p)" is cut from the word and the underscore becomes a blank. The single quotes
    // around "to" do not start an example; double quotes do.
    QTest::newRow("no example, words with blanks and a marker")
        << QByteArray("00001740 00 a 02 able(p) 0 give_up 1 000 | (usually followed by `to') "
                      "having the necessary means")
        << QStringList{"able", "give up"}
        << QString("(usually followed by `to') having the necessary means") << QStringList{};
    // What follows the closing quote, here the source, belongs neither to the example nor to the
    // definition.
    QTest::newRow("example with a source after it")
        << QByteArray("00002000 00 n 01 word 0 000 | a unit; \"in the beginning was the word\" "
                      "- Bible")
        << QStringList{"word"} << QString("a unit") << QStringList{"in the beginning was the word"};
}

void TestLookup::parse_synset() {
    QFETCH(QByteArray, line);
    QFETCH(QStringList, synonyms);
    QFETCH(QString, definition);
    QFETCH(QStringList, examples);
    Sense sense;
    QVERIFY(lookup::parse_synset(line, sense));
    QCOMPARE(sense.synonyms, synonyms);
    QCOMPARE(sense.definition, definition);
    QCOMPARE(sense.examples, examples);
    // This line breaks off before its word count, so the parse must report failure instead of
    // reading on.
    QVERIFY(!lookup::parse_synset("00001740 00 a", sense));
}

// A database of one verb, written in the files' own layout: the index points into the data
// file by byte offset.
void TestLookup::small_database() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The header is 17 bytes long, line end included, so the first synset starts at 17, the number
    // it carries itself. The first synset takes 44 bytes, which puts the second at 17 + 44 = 61.
    const QByteArray header("  1 licence line\n");
    const QByteArray first = "00000017 38 v 01 go 0 000 | move; \"go home\"\n";
    const QByteArray second = "00000061 38 v 01 go 1 000 | work; \"the car won't go\"\n";
    // The other parts of speech get files with nothing but the header: open finds them, yet they
    // hold no lemma.
    for (const char* part : {"noun", "adj", "adv"}) {
        write(dir.filePath(QStringLiteral("index.") + part), header);
        write(dir.filePath(QStringLiteral("data.") + part), header);
    }
    // Guards the offsets typed into the data and index lines: a change to the header or the first
    // synset fails here, not later as a puzzling parse error.
    QCOMPARE(header.size() + first.size(), 61);
    write(dir.filePath("data.verb"), header + first + second);
    // The index names offset 61 before 17, the reverse of the file order, so the test can tell
    // whether senses follow the index: "work" must come before "move".
    write(dir.filePath("index.verb"), header + "go v 2 0 2 0 00000061 00000017  \n");
    write(dir.filePath("verb.exc"), "gone go\nwent go\n");
    WordNet wn;
    QVERIFY(wn.open(dir.path()));
    QVERIFY(wn.has_lemma(PartOfSpeech::verb, "go"));
    QVERIFY(!wn.has_lemma(PartOfSpeech::noun, "go"));
    QCOMPARE(wn.exceptions(PartOfSpeech::verb, "went"), std::vector<QByteArray>{"go"});
    QVERIFY(wn.exceptions(PartOfSpeech::noun, "went").empty()); // noun.exc is missing
    const std::vector<Sense> senses = wn.senses(PartOfSpeech::verb, "go");
    QCOMPARE(senses.size(), std::size_t(2));
    QCOMPARE(senses[0].definition, QString("work")); // in the index's order
    QCOMPARE(senses[1].examples, QStringList{"go home"});

    // A database file missing: not open, and the message names it.
    QVERIFY(QFile::remove(dir.filePath("data.verb")));
    // A fresh object, so nothing from the successful open can answer for it. index.verb is still
    // in the folder, but after a failed open has_lemma must say no.
    WordNet broken;
    const Status opened = broken.open(dir.path());
    QVERIFY(!opened);
    QVERIFY2(opened.message.contains("data.verb"), qPrintable(opened.message));
    QVERIFY(!broken.has_lemma(PartOfSpeech::verb, "go"));
}

// The forms column leaves out the word itself and lists the base forms in the order expected,
// since the lists are compared in order.
void TestLookup::base_forms_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("forms");
    QTest::newRow("ing, doubled consonant (exception list)") << "running" << QStringList{"run"};
    QTest::newRow("irregular past") << "went" << QStringList{"go"};
    QTest::newRow("ies") << "studies" << QStringList{"study"};
    QTest::newRow("irregular comparative") << "better" << QStringList{"good", "well"};
    QTest::newRow("irregular plural") << "children" << QStringList{"child"};
    QTest::newRow("es after x") << "boxes" << QStringList{"box"};
    // Both rules find a verb: WordNet itself answers both.
    QTest::newRow("ed to e, and ed dropped") << "hoped" << QStringList{"hope", "hop"};
    QTest::newRow("est") << "greatest" << QStringList{"great"};
    QTest::newRow("ss is its own singular") << "glass" << QStringList{};
    // Only the first word of the phrase changes; "up" is carried over as it is.
    QTest::newRow("phrase, first word irregular") << "gave up" << QStringList{"give up"};
    QTest::newRow("phrase, regular") << "gives up" << QStringList{"give up"};
    QTest::newRow("base form itself") << "go" << QStringList{};
    QTest::newRow("no such word") << "qzxvbn" << QStringList{};
}

void TestLookup::base_forms() {
    if (!have_wordnet())
        QSKIP("WordNet's database (wordnet-base) is not installed");
    QFETCH(QString, word);
    QFETCH(QStringList, forms);
    // With no books given, the base forms can be confirmed by WordNet alone.
    const Lookup lookup({});
    const LookupResult result = lookup.look_up(word);
    // The first form is the word looked up, so mid(1) leaves the base forms. For "hoped" the whole
    // list is hoped, hope, hop.
    QCOMPARE(result.forms.mid(1), forms);
}

void TestLookup::normal_form_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::newRow("sentence punctuation") << "(Went),"
                                          << "went";
    // The curly apostrophe becomes the ASCII one and stays, because it stands inside the word;
    // punctuation at the ends is dropped.
    QTest::newRow("curly apostrophe") << "Don\u2019t"
                                      << "don't";
    QTest::newRow("blanks and underscore") << "  give \t up "
                                           << "give up";
    QTest::newRow("underscore") << "give_up"
                                << "give up";
    QTest::newRow("nothing but punctuation") << "--"
                                             << "";
}

void TestLookup::normal_form() {
    QFETCH(QString, text);
    QFETCH(QString, word);
    QCOMPARE(lookup::normal_form(text), word);
}

// Positions count UTF-16 units from 0 and lie between characters, as a cursor does: "went" covers
// 3 to 6, and position 7, just behind it, still gives the word.
void TestLookup::word_at_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("word");
    const QString text = "He went home, didn't he? A well-known 'quote'. 你好 x";
    QTest::newRow("start of a word") << text << 3 << "went";
    QTest::newRow("inside") << text << 5 << "went";
    QTest::newRow("just after a word") << text << 7 << "went";
    QTest::newRow("before the comma") << text << 12 << "home";
    QTest::newRow("apostrophe inside") << text << 17 << "didn't";
    QTest::newRow("hyphen inside") << text << 30 << "well-known";
    // The quote marks stand at 38 and 44; the word returned is what lies between them, 39 to 43.
    QTest::newRow("quotes around are not the word") << text << 40 << "quote";
    QTest::newRow("between two blanks") << "a  b" << 2 << "";
    QTest::newRow("Chinese is a word too") << text << 48 << "你好";
    QTest::newRow("end of the text") << text << int(text.size()) << "x";
    // The text has 51 units, so 51 is still just after "x", while 52 lies outside and gives an
    // empty word.
    QTest::newRow("past the end") << text << int(text.size()) + 1 << "";
    QTest::newRow("empty") << "" << 0 << "";
}

void TestLookup::word_at() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, word);
    QCOMPARE(lookup::word_at(text, position), word);
}

void TestLookup::look_up_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("lines"); // the books' lines found, in order
    QTest::addColumn<QStringList>("books"); // their books
    QTest::addColumn<bool>("senses");       // WordNet has some
    // Both lines must come back although book A has a line for another headword between them.
    QTest::newRow("two lines of one book")
        << "bank" << QStringList{"bank[b98k]n.银行", "bank[b98k]n.岸，堤"} << QStringList{"A", "A"}
        << true;
    QTest::newRow("inflected, found by its base in two books")
        << "Studies" << QStringList{"study['st3di]n.学习", "study['st3di]vt.研究"}
        << QStringList{"A", "B"} << true;
    QTest::newRow("in no book, in WordNet")
        << "serendipity" << QStringList{} << QStringList{} << true;
    QTest::newRow("in no book, not in WordNet")
        << "qzxvbn" << QStringList{} << QStringList{} << false;
    QTest::newRow("phrase") << "gave up" << QStringList{"give up[]放弃"} << QStringList{"B"}
                            << true;
}

void TestLookup::look_up() {
    if (!have_wordnet())
        QSKIP("WordNet's database (wordnet-base) is not installed");
    QFETCH(QString, word);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, books);
    QFETCH(bool, senses);
    const Lookup lookup(
        {book("A", {"bank[b98k]n.银行", "study['st3di]n.学习", "bank[b98k]n.岸，堤"}),
         book("B", {"study['st3di]vt.研究", "give up[]放弃"})});
    const LookupResult result = lookup.look_up(word);
    QStringList found, in;
    for (const BookEntry& e : result.entries) {
        found << e.line;
        in << e.book;
    }
    QCOMPARE(found, lines);
    QCOMPARE(in, books);
    QCOMPARE(!result.senses.empty(), senses);
    // Either source is enough for found(): a book line without senses counts, and so do senses
    // without a book line.
    QCOMPARE(result.found(), senses || !lines.isEmpty());
    QVERIFY(result.note.isEmpty());
}

// The built-in books know "go"; WordNet's senses of it as a verb come with examples.
void TestLookup::went_is_go() {
    if (!have_wordnet())
        QSKIP("WordNet's database (wordnet-base) is not installed");
    const Lookup lookup(program_books({}, {}, {}));
    const LookupResult result = lookup.look_up("went");
    QCOMPARE(result.forms, (QStringList{"went", "go"}));
    QVERIFY(!result.entries.empty());
    const BookEntry& go = result.entries.front();
    QCOMPARE(go.headword, QString("go"));
    QVERIFY2(go.meaning.contains(QString("去")), qPrintable(go.meaning));
    QCOMPARE(go.ipa, QString("gəu"));
    bool example = false;
    for (const Sense& s : result.senses) {
        QCOMPARE(s.lemma, QString("go"));
        QCOMPARE(s.pos, PartOfSpeech::verb); // "went" is the past of the verb only
        // One sense with an example is enough; not every sense needs to have one.
        example = example || !s.examples.isEmpty();
    }
    QVERIFY(example);
    QVERIFY(short_definition(result).startsWith("v."));
}

// No database: the books still answer, by the suffix rules against their headwords, and the
// note says why there are no senses.
void TestLookup::without_wordnet() {
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // The second argument replaces the default database folder. An empty one gives the same result
    // whether or not WordNet is installed on the machine.
    const Lookup lookup({book("A", {"study['st3di]n.学习"})}, empty.path());
    QVERIFY(!lookup.has_wordnet());
    QVERIFY2(lookup.wordnet_note().contains("wordnet-base"), qPrintable(lookup.wordnet_note()));
    const LookupResult result = lookup.look_up("studies");
    // The suffix rule turns "ies" into "y", and the form is accepted because book A has "study" as
    // a headword.
    QCOMPARE(result.forms, (QStringList{"studies", "study"}));
    QCOMPARE(result.entries.size(), std::size_t(1));
    QVERIFY(result.senses.empty());
    QCOMPARE(result.note, lookup.wordnet_note());
    QVERIFY(short_definition(result).isEmpty());
    QVERIFY(lookup.look_up("went").entries.empty()); // the irregular forms are WordNet's
}

void TestLookup::own_books_read_at_each_look_up() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("生词本.txt");
    // The book has a path and no lines, and the one Lookup is built before the file exists. The
    // second look-up can succeed only if the file is read then, not at construction. The folder
    // holds no WordNet files either, so this runs without the database.
    const Lookup lookup({{"生词本", "生词本", path, {}}}, dir.path());
    QVERIFY(lookup.look_up("quokka").entries.empty()); // no file yet
    // The file starts with a UTF-8 byte order mark and ends its line with CR LF. A mark left in
    // place would spoil the headword, and a CR left in place would show at the end of the meaning.
    write(path, "\xEF\xBB\xBFquokka[kw0k2]n.短尾矮袋鼠\r\n");
    const LookupResult result = lookup.look_up("Quokka");
    QCOMPARE(result.entries.size(), std::size_t(1));
    QCOMPARE(result.entries.front().book, QString("生词本"));
    QCOMPARE(result.entries.front().meaning, QString("n.短尾矮袋鼠"));
}

void TestLookup::line_kept_for_a_new_word_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("line");
    QTest::newRow("a book's line, for the base form") << "went"
                                                      << "go[g2u]vi.去";
    QTest::newRow("a book's line before 生词本's") << "bank"
                                                   << "bank[b98k]n.银行";
    QTest::newRow("only in 生词本") << "quokka"
                                    << "quokka[kw0k2]n.短尾矮袋鼠";
    // No book has the word, so the line is put together from the base form, the transcription with
    // its brackets, the part of speech and the definition.
    QTest::newRow("in no book: WordNet's base form, the engine's transcription, its definition")
        << "serendipities"
        << "serendipity[,ser2n'dip2ti]n.good luck in making unexpected and fortunate discoveries";
    QTest::newRow("known to neither") << "qzxvbn"
                                      << "";
}

void TestLookup::line_kept_for_a_new_word() {
    if (!have_wordnet())
        QSKIP("WordNet's database (wordnet-base) is not installed");
    QFETCH(QString, word);
    QFETCH(QString, line);
    // 生词本 is placed first on purpose: the "bank" row passes only if the line of the other book
    // wins regardless of the order of the books.
    const Lookup lookup({{"生词本", "生词本", {}, {"bank[b98k]n.堤", "quokka[kw0k2]n.短尾矮袋鼠"}},
                         book("A", {"go[g2u]vi.去", "bank[b98k]n.银行"})});
    // Answers for the base form alone. Asking it about "serendipities", or using it where a book
    // already has a line, would put a "?" into the result and fail the comparison.
    const auto transcription = [](const QString& w) {
        return w == "serendipity" ? QString("[,ser2n'dip2ti]") : QString("?");
    };
    QCOMPARE(new_word_line(lookup.look_up(word), transcription), line);
}

// Runs the tests with a core application object, so no display is needed.
QTEST_GUILESS_MAIN(TestLookup)
#include "test_lookup.moc"
