// The exit status follows the kind of a failure, whatever its message.

#include "cli/cli.h"

#include <QTest>

// Runs cli::exit_status over a table of failure kinds and once over success, comparing each result
// with the expected exit constant.
Q_DECLARE_METATYPE(Status::Kind)

class ExitStatusTest final : public QObject {
    Q_OBJECT
private slots:
    void by_kind_data() {
        QTest::addColumn<Status::Kind>("kind");
        QTest::addColumn<int>("exit");
        QTest::newRow("bad usage") << Status::Kind::usage << cli::exit_usage;
        // Shares its status with bad usage, not with the failures below.
        QTest::newRow("a file that cannot be read, or an output that cannot be opened")
            << Status::Kind::io << cli::exit_usage;
        QTest::newRow("the speech failed") << Status::Kind::engine << cli::exit_failed;
        QTest::newRow("a book lost lines") << Status::Kind::data << cli::exit_failed;
    }
    void by_kind() {
        // Name and type must match the column added in by_kind_data.
        QFETCH(Status::Kind, kind);
        QFETCH(int, exit);
        // The message is the same in every row, so only the kind can change the result.
        QCOMPARE(cli::exit_status(Status::failure(QStringLiteral("why"), kind)), exit);
    }
    void success() { QCOMPARE(cli::exit_status(Status::success()), cli::exit_ok); }
};

QTEST_GUILESS_MAIN(ExitStatusTest)
#include "test_exit_status.moc"
