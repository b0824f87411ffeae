// The WAV file stream on its own: the plain file it writes byte for byte, the switch to RF64
// past a plain file's size limit (a small limit stands in for 4 GiB), audio appended from
// files among what is written, and where the file is, or is not, once it is closed.

#include "probe_audio.h"
#include "read_only_folder.h"
#include "speech/file_stream.h"
#include "tests/small_disk.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sndfile.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace speech;

namespace {

// Seven shares no factor with 253, so neighbouring bytes differ, and the i / 251 term shifts the
// sequence by one at each 251-byte step. Without that term the data would repeat after 253 bytes;
// with it, after 251 * 253 = 63503, so a piece that is lost, doubled or moved shows up in a
// comparison. The bytes depend on the index alone, so a shorter pattern is the start of a longer
// one.
QByteArray pattern(qint64 bytes) {
    QByteArray b(bytes, Qt::Uninitialized);
    for (qint64 i = 0; i < bytes; ++i)
        b[i] = char((i * 7 + i / 251) % 253);
    return b;
}

// Low byte first on any host, as RIFF stores its numbers: 16 becomes 10 00 00 00.
QByteArray u32(quint32 v) {
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray u16(quint16 v) {
    QByteArray b(2, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

// The canonical PCM WAV file: RIFF, a 16-byte fmt chunk, the data chunk and its pad byte.
QByteArray plain_wav(const AudioFormat& f, const QByteArray& data) {
    // RIFF chunks start at even offsets, so data of odd length is followed by one zero byte. The
    // data chunk's own size leaves that byte out, while the RIFF size counts it: 3001 bytes of
    // audio give a data size of 3001, a RIFF size of 36 + 3001 + 1 = 3038 and a file of 3046
    // bytes.
    const quint32 pad = data.size() & 1;
    // The 36 is what follows the RIFF size field besides the audio: "WAVE" (4), the fmt chunk with
    // its header (8 + 16) and the data chunk's header (8). The u16(1) after the chunk size is the
    // format tag for PCM.
    return "RIFF" + u32(quint32(36 + data.size() + pad)) + "WAVE" + "fmt " + u32(16) + u16(1) +
           u16(quint16(f.channels())) + u32(quint32(f.sample_rate())) +
           u32(quint32(f.sample_rate() * f.block_align())) + u16(quint16(f.block_align())) +
           u16(quint16(f.bits())) + "data" + u32(quint32(data.size())) + data +
           QByteArray(pad, '\0');
}

// A file that is missing or can't be opened gives the same empty array as an empty file, so
// comparing with QByteArray() tells that no content is there, not that no file is.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes data into the stream in pieces of at most piece bytes (whole frames).
bool write_in_pieces(FileStream& file, const QByteArray& data, qint64 piece) {
    // The last piece is whatever remains: 4092 bytes in pieces of 1000 end with one of 92. Empty
    // data makes no write call and counts as success, and the first failed write ends the loop.
    for (qint64 at = 0; at < data.size(); at += piece)
        if (!file.write(data.constData() + at, std::min<qint64>(piece, data.size() - at)))
            return false;
    return true;
}

// The audio of a WAV or RF64 file, as libsndfile reads it.
QByteArray audio_of(const QString& path) {
    // libsndfile wants the format field to be zero when it opens a file for reading, hence the
    // braces.
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (f == nullptr)
        return {};
    QByteArray all;
    char block[1 << 16];
    // The raw read returns the stored bytes without converting samples and needs a block of whole
    // frames; 65536 is a multiple of the 1, 2 and 4 byte frames used here. A count of 0 marks the
    // end of the audio, and the pad byte is not part of it.
    for (sf_count_t got; (got = sf_read_raw(f, block, sizeof block)) > 0;)
        all.append(block, qsizetype(got));
    sf_close(f);
    return all;
}

// A file holding bytes, open for reading: its descriptor, or -1.
int file_holding(QTemporaryFile& file, const QByteArray& bytes) {
    // The flush moves the bytes out of Qt's buffer, or the second descriptor would see a short
    // file. That descriptor starts at offset 0, whereas the one inside the QTemporaryFile stands
    // at the end after the write. The caller closes the returned descriptor; the file itself goes
    // when the QTemporaryFile does.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return -1;
    return ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_CLOEXEC);
}

// Hidden names are listed too, so that a temporary file left under a dot name breaks the exact
// comparisons made with this list.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot with a matching _data slot
// once for each row of it. The class has no fields: a test builds its own stream and folder, so
// rows don't depend on one another.
class TestFileStream final : public QObject {
    Q_OBJECT
private slots:
    void compressed_files_data();
    void compressed_files();
    void compressed_file_on_a_full_disk_is_not_made();
    void full_disk_keeps_the_file_there_data();
    void full_disk_keeps_the_file_there();
    void file_kinds_by_name_and_extension();
    void plain_file_is_byte_for_byte_data();
    void plain_file_is_byte_for_byte();
    void past_the_limit_the_file_is_rf64_data();
    void past_the_limit_the_file_is_rf64();
    void appended_files_go_in_where_written_data();
    void appended_files_go_in_where_written();
    void a_file_shorter_than_asked_is_not_appended();
    void close_puts_the_file_where_asked_data();
    void close_puts_the_file_where_asked();
};

void TestFileStream::plain_file_is_byte_for_byte_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("limit");
    QTest::newRow("16-bit stereo, the usual limit")
        << 35 << qint64(40000) << FileStream::max_plain_wav_data;
    // Type 35 has 4-byte frames, so 4092 is one frame short of the limit and the next row lands on
    // it: the limit itself still belongs to the plain file.
    QTest::newRow("16-bit stereo, just under") << 35 << qint64(4092) << qint64(4096);
    QTest::newRow("16-bit stereo, exactly at") << 35 << qint64(4096) << qint64(4096);
    // The odd length needs a pad byte, which must not count towards the limit: 3001 bytes of audio
    // stay plain although 3002 follow the header.
    QTest::newRow("8-bit mono, odd, exactly at") << 4 << qint64(3001) << qint64(3001);
    // No write call is made for this row, so Open and Close alone have to produce the 44-byte
    // header.
    QTest::newRow("empty") << 22 << qint64(0) << qint64(4096);
}

// Up to the limit the file is the one a plain WAV writer makes, so readers see no change.
void TestFileStream::plain_file_is_byte_for_byte() {
    QFETCH(int, type);
    QFETCH(qint64, bytes);
    QFETCH(qint64, limit);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.wav"));
    // The limit is fixed when the stream is made, and the format is set before Open.
    FileStream file(limit);
    file.Format().setType(type);
    QVERIFY(file.Open(path));
    const QByteArray data = pattern(bytes);
    QVERIFY(write_in_pieces(file, data, 1000));
    QVERIFY(file.Close());
    QCOMPARE(file_bytes(path), plain_wav(file.Format(), data));
    // The exact listing also shows that no temporary file stays beside the finished one.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("plain.wav")});
}

void TestFileStream::past_the_limit_the_file_is_rf64_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("piece");
    // All 4100 bytes come in a single write, so the limit is passed before any earlier write has
    // filled the file.
    QTest::newRow("16-bit stereo, one frame past")
        << 35 << qint64(4100) << qint64(4096) << qint64(4100);
    // Four writes of 700 reach 2800 bytes, and the fifth would end at 3500, so it straddles the
    // limit of 3001.
    QTest::newRow("8-bit mono, odd, crossing mid-write")
        << 4 << qint64(5001) << qint64(3001) << qint64(700);
    // The first 4096-byte write already passes the limit, and the remaining 767 of the 768 writes
    // go to a file that is past it.
    QTest::newRow("16-bit mono, long after the switch")
        << 38 << qint64(3 << 20) << qint64(1000) << qint64(4096);
}

// Past the limit the file is a valid RF64 file holding every byte, with its 64-bit sizes.
void TestFileStream::past_the_limit_the_file_is_rf64() {
    QFETCH(int, type);
    QFETCH(qint64, bytes);
    QFETCH(qint64, limit);
    QFETCH(qint64, piece);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.wav"));
    FileStream file(limit);
    file.Format().setType(type);
    const AudioFormat format = file.Format();
    QVERIFY(file.Open(path));
    const QByteArray data = pattern(bytes);
    QVERIFY(write_in_pieces(file, data, piece));
    QVERIFY(file.Close());
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("big.wav")});

    const QByteArray b = file_bytes(path);
    QCOMPARE(b.left(4), QByteArray("RF64"));
    QCOMPARE(b.mid(8, 8), QByteArray("WAVEds64"));
    // The fixed offsets follow from the RF64 layout: the ds64 tag at 12 and its chunk size at 16,
    // then three 64-bit numbers at 20, 28 and 36. In the first row the last one is 4100 / 4 = 1025
    // frames.
    auto u64 = [&](qint64 at) { return qFromLittleEndian<quint64>(b.constData() + at); };
    QCOMPARE(u64(20), quint64(b.size() - 8));                 // RIFF size
    QCOMPARE(u64(28), quint64(bytes));                        // data size
    QCOMPARE(u64(36), quint64(bytes / format.block_align())); // frames
    // The search starts behind the three sizes so that their bytes can't be taken for the tag, and
    // the 8 skips the tag and its 32-bit size. If nothing is found, indexOf gives -1 and data_at
    // becomes 7, which the check on the next line catches.
    const qsizetype data_at = b.indexOf("data", 44) + 8;
    QVERIFY(data_at > 8);
    QCOMPARE(b.mid(data_at, bytes), data);

    // Opening the file with libsndfile checks the header through a reader that shares nothing with
    // the offsets above.
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    QVERIFY(f);
    sf_close(f);
    QCOMPARE(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
    // WAV audio of 8 bits is unsigned, so the expected subtype is U8 rather than S8.
    QCOMPARE(info.format & SF_FORMAT_SUBMASK,
             format.bits() == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    QCOMPARE(info.samplerate, format.sample_rate());
    QCOMPARE(info.channels, format.channels());
    QCOMPARE(qint64(info.frames), bytes / format.block_align());
}

void TestFileStream::appended_files_go_in_where_written_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QList<qint64>>("parts"); // bytes written; negative: appended from a file
    QTest::newRow("written and appended in turn")
        << 22 << FileStream::max_plain_wav_data << QList<qint64>{1000, -5000, 2, -2, 700};
    // The append begins 10 bytes into the audio and is 9 MiB + 6 bytes long, so neither of its
    // ends falls on a page boundary of the finished file.
    QTest::newRow("an append of more than one mapping")
        << 22 << FileStream::max_plain_wav_data << QList<qint64>{10, -((9 << 20) + 6), 4};
    // The append comes before any write, and the last one adds a single byte: 3001 + 7 + 1 = 3009
    // is odd, so the pad byte has to follow appended audio.
    QTest::newRow("8-bit, an append first and last")
        << 4 << FileStream::max_plain_wav_data << QList<qint64>{-3001, 7, -1};
    // The audio stands at 1000 bytes when the append starts and at 9000 when it ends, with the
    // limit of 4096 between them; the write after it must then land behind the appended bytes.
    QTest::newRow("the switch to RF64 inside an append")
        << 35 << qint64(4096) << QList<qint64>{1000, -8000, 400};
}

// Audio appended from files lies in the file where it was added, among what was written, and
// the header counts it: the kernel copies it past libsndfile, which never sees the bytes.
void TestFileStream::appended_files_go_in_where_written() {
    QFETCH(int, type);
    QFETCH(qint64, limit);
    QFETCH(QList<qint64>, parts);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("joined.wav"));
    FileStream file(limit);
    file.Format().setType(type);
    const AudioFormat format = file.Format();
    QVERIFY(file.Open(path));
    qint64 total = 0;
    for (const qint64 part : parts)
        total += std::abs(part);
    const QByteArray all = pattern(total); // no two parts alike
    // The cursor runs through the one pattern, so the parts joined in order give it back exactly,
    // whichever way each was added.
    qint64 at = 0;
    for (const qint64 part : parts) {
        const QByteArray bytes = all.mid(at, std::abs(part));
        at += bytes.size();
        if (part > 0) {
            QVERIFY(file.write(bytes.constData(), bytes.size()));
            continue;
        }
        // The piece is deleted at the end of its turn in the loop, which is why the listing after
        // Close expects joined.wav alone.
        QTemporaryFile piece(dir.filePath(QStringLiteral("piece-XXXXXX")));
        const int fd = file_holding(piece, bytes);
        QVERIFY(fd >= 0);
        // The result is kept until the descriptor is closed, because a failing QVERIFY2 returns
        // from the function at once.
        const Status appended = file.append_from(fd, bytes.size());
        ::close(fd);
        QVERIFY2(appended, qPrintable(appended.message));
    }
    QVERIFY(file.Close());
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("joined.wav")});
    QCOMPARE(audio_of(path), all);
    // Byte for byte comparison works just for the plain layout; past the limit the tag is checked,
    // and the audio was already compared through libsndfile.
    if (all.size() <= limit)
        QCOMPARE(file_bytes(path), plain_wav(format, all));
    else
        QCOMPARE(file_bytes(path).left(4), QByteArray("RF64"));
}

// A file that holds less than the append asks for is a failed write: nothing is put at the
// path.
void TestFileStream::a_file_shorter_than_asked_is_not_appended() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("joined.wav"));
    FileStream file;
    QVERIFY(file.Open(path));
    QVERIFY(file.write(pattern(100).constData(), 100));
    {
        // The inner block ends the life of the piece file, so anything in the final listing would
        // have come from the stream.
        QTemporaryFile piece(dir.filePath(QStringLiteral("piece-XXXXXX")));
        const int fd = file_holding(piece, pattern(1000));
        QVERIFY(fd >= 0);
        // The file holds 1000 bytes and 1002 are asked for, one 16-bit sample too many.
        const Status appended = file.append_from(fd, 1002);
        ::close(fd);
        QVERIFY(!appended);
        QVERIFY2(appended.message.contains(QStringLiteral("a part of it is missing")),
                 qPrintable(appended.message));
    }
    // The failed append stays with the stream: Close fails as well, although the 100 bytes written
    // earlier went in without error.
    QVERIFY(!file.Close());
    QCOMPARE(entries(dir.path()), QStringList{});
}

void TestFileStream::close_puts_the_file_where_asked_data() {
    QTest::addColumn<QString>("target"); // relative to a fresh folder
    QTest::addColumn<QString>("fault");
    // False means that Open itself must refuse; true with a reason means that the failure comes at
    // Close.
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("reason"); // in the message; empty: Close succeeds
    QTest::newRow("new file") << QStringLiteral("out.wav") << QString() << true << QString();
    // 251 letters and ".wav" make 255 bytes, the usual longest name on Linux file systems. A
    // temporary name formed by adding to the target's name would not fit.
    QTest::newRow("name as long as names go")
        << QString(251, u'n') + QStringLiteral(".wav") << QString() << true << QString();
    QTest::newRow("replaces a file")
        << QStringLiteral("old.wav") << QStringLiteral("old") << true << QString();
    QTest::newRow("folder removed while open")
        << QStringLiteral("sub/out.wav") << QStringLiteral("vanish") << true
        << QStringLiteral("no such file or folder");
    QTest::newRow("read-only folder") << QStringLiteral("ro/out.wav") << QStringLiteral("ro")
                                      << false << QStringLiteral("permission denied");
    QTest::newRow("read-only file") << QStringLiteral("old.wav") << QStringLiteral("ro-file")
                                    << false << QStringLiteral("it is read-only");
    QTest::newRow("missing folder") << QStringLiteral("gone/out.wav") << QString() << false
                                    << QStringLiteral("no such file or folder");
    QTest::newRow("a folder") << QStringLiteral("sub") << QStringLiteral("folder") << false
                              << QStringLiteral("it is a folder");
}

// The target holds nothing new until the file is whole; every failure names the file and the
// reason, and leaves no temporary file behind.
void TestFileStream::close_puts_the_file_where_asked() {
    QFETCH(QString, target);
    QFETCH(QString, fault);
    QFETCH(bool, opens);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(target);
    const QString folder = QFileInfo(path).absolutePath();
    if (fault == QLatin1String("vanish") || fault == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
    const QByteArray old = "an older file";
    if (fault == QLatin1String("old") || fault == QLatin1String("ro-file")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    // Declared after dir, so it is destroyed before the temporary folder is, on early returns too.
    std::optional<ReadOnlyFolder> read_only;
    if (fault == QLatin1String("ro"))
        read_only.emplace(folder);
    if (fault == QLatin1String("ro-file")) { // in a folder anyone may write in
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Everyone may write in the folder, so the refusal has to come from the file's own
        // permissions. Replacing a file by renaming another over it needs write access to the
        // folder alone and would otherwise succeed.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
    }
    // Permission bits don't hold back root, so these two rows open the file with a Refusal object
    // alive, and its scope ends right after Open.
    const bool as_other_user = read_only || fault == QLatin1String("ro-file");

    FileStream file;
    file.Format().setType(18);
    Status opened;
    if (as_other_user) {
        ReadOnlyFolder::Refusal as_user;
        QVERIFY(as_user.ok());
        opened = file.Open(path);
    } else {
        opened = file.Open(path);
    }
    QCOMPARE(bool(opened), opens);
    const QByteArray data = pattern(32000);
    // Starting from the result of Open lets one set of checks below cover a refusal at Open and a
    // failure at Close.
    Status closed = opened;
    if (opened) {
        QVERIFY(write_in_pieces(file, data, 4096));
        // With the audio written but the stream still open, the path must show the old content, or
        // nothing for a new file.
        QCOMPARE(file_bytes(path), fault == QLatin1String("old") ? old : QByteArray());
        // The folder goes after the writes have succeeded, so Close is the first call that can
        // report it.
        if (fault == QLatin1String("vanish"))
            QVERIFY(QDir(folder).removeRecursively());
        closed = file.Close();
    }
    QCOMPARE(bool(closed), reason.isEmpty());
    if (!reason.isEmpty()) {
        QVERIFY2(closed.message.contains(path) && closed.message.contains(reason),
                 qPrintable(closed.message));
        // The read-only file must keep its content. The folder row is left out of the last check
        // because its path exists by design; in the other failing rows nothing may be there.
        if (fault == QLatin1String("ro-file"))
            QCOMPARE(file_bytes(path), old);
        else if (fault != QLatin1String("folder"))
            QVERIFY(!QFileInfo::exists(path));
    } else {
        QCOMPARE(file_bytes(path), plain_wav(file.Format(), data));
    }
    // The names expected afterwards: the new file on success, the folder itself or the untouched
    // read-only file in their rows, and nothing otherwise. Where the parent folder is gone there
    // is nothing to list.
    QStringList left;
    if (reason.isEmpty() || fault == QLatin1String("folder") || fault == QLatin1String("ro-file"))
        left << QFileInfo(path).fileName();
    if (QFileInfo::exists(folder))
        QCOMPARE(entries(folder), left);
    QVERIFY(file.Close()); // a closed stream closes again quietly
}

// Three seconds of a speech-like tone in the PCM the voice renders for each kind: another
// program reads the file, its length is the audio's, and it is as small as the kind promises.
void TestFileStream::compressed_files_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("wav_type");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("most_kbits"); // per second
    QTest::newRow("MP3") << int(FileKind::mp3) << 35 << "mp3" << 22050 << 1 << 66.0;
    QTest::newRow("Ogg Vorbis") << int(FileKind::ogg) << 35 << "vorbis" << 22050 << 1 << 80.0;
    QTest::newRow("Opus") << int(FileKind::opus) << 35 << "opus" << 48000 << 1 << 40.0;
    // 44100 frames of 2 * 16 bits are 1411.2 kbit/s, so the FLAC file has to be smaller than the
    // raw PCM.
    QTest::newRow("FLAC, 44.1 kHz stereo")
        << int(FileKind::flac) << 35 << "flac" << 44100 << 2 << 1411.0;
    QTest::newRow("FLAC, 8 kHz 8-bit") << int(FileKind::flac) << 6 << "flac" << 8000 << 1 << 128.0;
}

void TestFileStream::compressed_files() {
    QFETCH(int, kind);
    QFETCH(int, wav_type);
    QFETCH(QString, codec);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(double, most_kbits);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.") +
                                      QLatin1String(file_kind_info(FileKind(kind)).extension));
    FileStream file;
    file.setKind(FileKind(kind));
    // The kind can change the PCM asked for: type 35 is 44.1 kHz stereo, yet the MP3 row expects
    // 22050 Hz mono. The two comparisons below check this before any audio is made for it.
    file.Format().setType(render_format_type(FileKind(kind), wav_type));
    const AudioFormat f = file.Format();
    QCOMPARE(f.sample_rate(), rate);
    QCOMPARE(f.channels(), channels);
    QVERIFY(file.Open(path));
    const qint64 frames = 3 * qint64(rate);
    QByteArray data(frames * f.block_align(), Qt::Uninitialized);
    // A 220 Hz tone whose loudness swings between nothing and full three times a second.
    for (qint64 i = 0; i < frames; ++i) {
        const double v = std::sin(double(i) * 2 * M_PI * 220 / rate) *
                         (0.5 + 0.5 * std::sin(double(i) * 2 * M_PI * 3 / rate));
        for (int c = 0; c < f.channels(); ++c) {
            // Samples are interleaved: frame 10, right channel, in 16-bit stereo starts at byte
            // (10 * 2 + 1) * 2 = 42. 8-bit samples are unsigned around 128 and run from 28 to 228
            // here; 16-bit ones are signed and peak at 12000, so neither clips.
            char* at = data.data() + (i * f.channels() + c) * (f.bits() / 8);
            if (f.bits() == 8)
                *at = char(quint8(128 + std::lround(v * 100)));
            else
                qToLittleEndian(qint16(std::lround(v * 12000)), at);
        }
    }
    // Rounds 4096 down to whole frames, so that no write splits one.
    QVERIFY(write_in_pieces(file, data, 4096 - 4096 % f.block_align()));
    QVERIFY(file.Close());
    const speech_test::AudioProbe probe = speech_test::probe_audio(path);
    QVERIFY2(probe.ok, qPrintable(path));
    QCOMPARE(probe.codec, codec);
    QCOMPARE(probe.rate, rate);
    QCOMPARE(probe.channels, channels);
    // Lossy encoders work in blocks and may add some padding, so the length is allowed to be off
    // by a tenth of a second.
    QVERIFY2(std::abs(probe.seconds - 3.0) < 0.1, qPrintable(QString::number(probe.seconds)));
    // Bytes to kilobits, over the three seconds of audio: the MP3 bound of 66 allows a file of
    // 24750 bytes.
    const double kbits = double(QFileInfo(path).size()) * 8 / 1000 / 3;
    QVERIFY2(kbits <= most_kbits, qPrintable(QString::number(kbits)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"out." + QFileInfo(path).suffix()});
}

// A write that does not fit fails, and no half-encoded file is left, under any name.
void TestFileStream::compressed_file_on_a_full_disk_is_not_made() {
    // By default this signal ends the process when a write passes the file size limit. Ignored, it
    // leaves the write to fail with an error the stream can report. The setting stays for the rest
    // of the run.
    std::signal(SIGXFSZ, SIG_IGN);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.flac"));
    FileStream file;
    file.setKind(FileKind::flac);
    file.Format().setType(35);
    QVERIFY(file.Open(path));
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // Just the soft limit is lowered; with the hard one kept, the process may raise it again
    // afterwards. It applies to any file the process writes, so it is in force for as short a time
    // as possible.
    limited.rlim_cur = 20000;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool wrote = true;
    // Each turn offers one second of audio, 176400 bytes, and the first failure ends the loop. An
    // encoder may hold data back, so the test does not demand that a write fails, but Close must.
    for (int i = 0; i < 100 && wrote; ++i)
        wrote = bool(file.write(pattern(44100 * 4).constData(), 44100 * 4));
    const Status closed = file.Close();
    // Restored before the checks, since a failing one returns and would leave the limit in place
    // for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(!closed);
    QVERIFY2(closed.message.contains(path), qPrintable(closed.message));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

void TestFileStream::full_disk_keeps_the_file_there_data() {
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<int>("room"); // bytes left on the disk
    // With no room the failure can come as early as Open; 8 KB lets a file be started and then run
    // out part of the way.
    QTest::newRow("WAV, no room") << FileKind::wav << 0;
    QTest::newRow("WAV, 8 KB of room") << FileKind::wav << 8192;
    QTest::newRow("MP3, 8 KB of room") << FileKind::mp3 << 8192;
    QTest::newRow("FLAC, 8 KB of room") << FileKind::flac << 8192;
}

// A real full disk (ENOSPC): the export fails with the reason, the file that was there stays as
// it was, and nothing is left beside it.
void TestFileStream::full_disk_keeps_the_file_there() {
    VT_SKIP_WITHOUT_SMALL_DISK();
    QFETCH(FileKind, kind);
    QFETCH(int, room);
    // A folder of its own on the shared small disk, gone after the row whatever it finds.
    const QString folder = small_disk::folder() + QStringLiteral("/row");
    QVERIFY(QDir().mkpath(folder));
    // The destructor clears the folder even when a check returns early, so the next row starts
    // with an empty one.
    struct Gone {
        QString folder;
        ~Gone() { QDir(folder).removeRecursively(); }
    } gone{folder};
    const QString path =
        folder + QStringLiteral("/talk.") + QString::fromLatin1(file_kind_info(kind).extension);
    const QByteArray before("what was there before");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(before), before.size());
    }
    // The disk is filled after the old file is written, as that file needs space of its own.
    QVERIFY(small_disk::fill(room));
    FileStream file;
    file.setKind(kind);
    file.Format().setType(35);
    const Status opened = file.Open(path);
    Status written = opened;
    // Offers up to 50 * 176400 bytes, about 8.8 MB, and stops at the first failure; after a failed
    // Open it doesn't run at all.
    for (int i = 0; i < 50 && opened && written; ++i)
        written = file.write(pattern(44100 * 4).constData(), 44100 * 4);
    const Status closed = file.Close();
    // The space is given back before the checks, so a failing one doesn't leave the shared disk
    // full for later rows.
    small_disk::empty();
    // Takes the earliest failure, the one expected to carry the reason.
    const Status& failed = !opened ? opened : !written ? written : closed;
    // Once Open has succeeded, Close must fail even if a write has already reported the error. A
    // stream that never opened may close quietly.
    QVERIFY(!closed || !opened);
    QVERIFY2(failed.message.contains(QStringLiteral("no space left on the disk")),
             qPrintable(failed.message));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(path).fileName()});
}

void TestFileStream::file_kinds_by_name_and_extension() {
    // Extensions match in any case, and .oga counts as Ogg too. A bare "mp3" has no extension and
    // so gives no kind.
    QCOMPARE(file_kind_of_path(QStringLiteral("/a/b.MP3")), std::optional(FileKind::mp3));
    QCOMPARE(file_kind_of_path(QStringLiteral("b.oga")), std::optional(FileKind::ogg));
    QCOMPARE(file_kind_of_path(QStringLiteral("b.opus")), std::optional(FileKind::opus));
    QCOMPARE(file_kind_of_path(QStringLiteral("b.txt")), std::nullopt);
    QCOMPARE(file_kind_of_path(QStringLiteral("mp3")), std::nullopt);
    QCOMPARE(file_kind_named(QStringLiteral("FLAC")), std::optional(FileKind::flac));
    // A number is not taken as the name of a kind.
    QCOMPARE(file_kind_named(QStringLiteral("22")), std::nullopt);
    // The extension wins over the dialog's filter; with neither, WAV.
    QCOMPARE(export_kind(QStringLiteral("x.ogg"), FileKind::mp3), FileKind::ogg);
    QCOMPARE(export_kind(QStringLiteral("x"), FileKind::mp3), FileKind::mp3);
    QCOMPARE(export_kind(QStringLiteral("x.txt"), std::nullopt), FileKind::wav);
}

// Runs on QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestFileStream)
#include "test_file_stream.moc"
