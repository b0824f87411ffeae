// The hand-off between two starts: its message both ways, a start beside nothing, and a start
// beside the socket a killed instance left.

#include "app/single_instance.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

class TestSingleInstance final : public QObject {
    Q_OBJECT
private slots:
    void message_both_ways_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("the program alone") << QStringList{"vocab-trainer"};
        QTest::newRow("an option") << QStringList{"/usr/bin/vocab-trainer", "--reset-settings"};
        QTest::newRow("Chinese and spaces") << QStringList{"vocab-trainer", "错词本 1.txt", ""};
        QTest::newRow("none") << QStringList{};
    }
    void message_both_ways() {
        QFETCH(QStringList, arguments);
        const QByteArray message = encode_arguments(arguments);
        QCOMPARE(decode_arguments(message), std::optional<QStringList>(arguments));
        // A message not yet whole is not read as one.
        for (qsizetype cut = 0; cut < message.size(); ++cut)
            QVERIFY(!decode_arguments(message.left(cut)));
    }

    void first_start_listens() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vt.socket"));
        SingleInstance first(path);
        QCOMPARE(first.start({QStringLiteral("vocab-trainer")}), SingleInstance::Start::first);
        QVERIFY(first.listening());
        first.stop_listening();
        QVERIFY(!QFile::exists(path));
    }

    // A second start in another thread hands its arguments to the first, which answers from
    // its event loop.
    void second_start_hands_off() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vt.socket"));
        SingleInstance first(path);
        QCOMPARE(first.start({}), SingleInstance::Start::first);
        QSignalSpy received(&first, &SingleInstance::arguments_received);
        std::optional<SingleInstance::Start> second;
        QThread* thread = QThread::create([&] {
            SingleInstance other(path);
            second = other.start({QStringLiteral("vocab-trainer"), QStringLiteral("--x")});
        });
        thread->start();
        QTRY_VERIFY_WITH_TIMEOUT(thread->isFinished(), 10000);
        delete thread;
        QCOMPARE(second, std::optional(SingleInstance::Start::handed_off));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toStringList(),
                 (QStringList{QStringLiteral("vocab-trainer"), QStringLiteral("--x")}));
        QVERIFY(first.listening());
    }

    // A socket file nobody listens on (its instance was killed) does not block a start.
    void stale_socket_is_replaced() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vt.socket"));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd); // the file stays, with nobody behind it
        QVERIFY(QFile::exists(path));
        SingleInstance next(path);
        QCOMPARE(next.start({}), SingleInstance::Start::first);
        QVERIFY(next.listening());
        QLocalSocket probe;
        probe.connectToServer(path);
        QVERIFY(probe.waitForConnected(2000));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
