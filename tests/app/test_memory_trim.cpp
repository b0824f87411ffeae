// The window's periodic trim: a font file mapped and read (as the font engine maps it) no
// longer counts in the process's memory afterwards, and reads the same after; other mappings
// keep their pages.

#include "app/memory_trim.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The resident KiB of the mapping that starts at `at`, from /proc/self/smaps.
qint64 resident_kib(const void* at) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray start = QByteArray::number(quintptr(at), 16) + '-';
    bool inside = false;
    static const QRegularExpression header(QStringLiteral("^[0-9a-f]+-[0-9a-f]+ "));
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (header.match(QString::fromLatin1(line)).hasMatch())
            inside = line.startsWith(start);
        else if (inside && line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

class MemoryTrimTest final : public QObject {
    Q_OBJECT
private slots:
    void font_pages_are_let_go_data();
    void font_pages_are_let_go();
};

void MemoryTrimTest::font_pages_are_let_go_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("released");
    QTest::newRow("a font collection") << "ukai.ttc" << true;
    QTest::newRow("a font, capital suffix") << "Face.TTF" << true;
    QTest::newRow("a file that is no font") << "data.bin" << false;
}

void MemoryTrimTest::font_pages_are_let_go() {
    QFETCH(QString, name);
    QFETCH(bool, released);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    const qsizetype size = qsizetype(4) << 20;
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray bytes(size, '\0');
        for (qsizetype i = 0; i < size; i += 4096)
            bytes[i] = char(i / 4096 % 100 + 1);
        QCOMPARE(f.write(bytes), size);
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    void* mapped = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    QVERIFY(mapped != MAP_FAILED);
    const auto* bytes = static_cast<const volatile unsigned char*>(mapped);
    long sum = 0;
    for (qsizetype i = 0; i < size; i += 4096)
        sum += bytes[i];
    QVERIFY(sum > 0);
    QVERIFY(resident_kib(mapped) >= 4000);

    release_unused_memory();
    if (released)
        QCOMPARE(resident_kib(mapped), 0);
    else
        QVERIFY(resident_kib(mapped) >= 4000);
    long again = 0;
    for (qsizetype i = 0; i < size; i += 4096)
        again += bytes[i];
    QCOMPARE(again, sum); // the pages come back from the file as they were
    munmap(mapped, size_t(size));
}

QTEST_GUILESS_MAIN(MemoryTrimTest)
#include "test_memory_trim.moc"
