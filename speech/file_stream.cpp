// The one file that uses libsndfile.
#include "speech/file_stream.h"

#include "state/system_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sndfile.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>

namespace speech {
namespace {

int sndfile_format(const AudioFormat& format, FileKind kind, bool rf64) {
    switch (kind) {
    case FileKind::mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case FileKind::ogg:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case FileKind::opus:
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case FileKind::flac:
        return SF_FORMAT_FLAC | (format.bits() == 8 ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_16);
    case FileKind::wav:
        break;
    }
    return (rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) |
           (format.bits() == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
}

// The encoder's settings a learner's speech wants: small files that stay clear. libsndfile
// maps a compression level to a bitrate: for MPEG-2 layer III (16-24 kHz) 160 - level x 152
// kbit/s, truncated; for Opus about 256 - level x 250 kbit/s.
void set_encoder(SNDFILE* handle, FileKind kind, const AudioFormat& format) {
    double level = -1;
    switch (kind) {
    case FileKind::mp3: {
        int constant = SF_BITRATE_MODE_CONSTANT; // the encoder's default; asked for all the same
        sf_command(handle, SFC_SET_BITRATE_MODE, &constant, sizeof constant);
        const double top = format.sample_rate() >= 32000 ? 320 : 160;
        const double bottom = format.sample_rate() >= 32000 ? 32 : 8;
        level = (top - 64.5) / (top - bottom); // 64 kbit/s
        break;
    }
    case FileKind::ogg:
        level = 1.0 - 0.4; // Vorbis quality 0.4
        break;
    case FileKind::opus:
        level = 0.9; // about 32 kbit/s
        break;
    case FileKind::wav:
    case FileKind::flac:
        break;
    }
    if (level >= 0)
        sf_command(handle, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
}

// libsndfile's writes, through the descriptor. It hands over each block the engine made, a
// few kilobytes, so they are gathered into large writes; audio appended from another file is
// copied by the kernel. The first failure is kept: some encoders go on as if a write that did
// not fit had, and a gathered write fails after the call that made it returned.
struct Output {
    static constexpr size_t batch_bytes = size_t(256) << 10;

    int fd = -1;
    int error = 0; // the errno of the first failed write
    std::vector<char> pending;
    // While a file's audio is appended: where it is mapped and where it lies in its file.
    const char* source = nullptr;
    qint64 source_bytes = 0;
    int source_fd = -1;
    qint64 source_at = 0;

    void put(const char* data, size_t bytes) {
        while (bytes > 0 && error == 0) {
            const ssize_t n = ::write(fd, data, bytes);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = n < 0 ? errno : ENOSPC;
                break;
            }
            data += n;
            bytes -= size_t(n);
        }
    }
    void flush() {
        put(pending.data(), pending.size());
        pending.clear();
    }
    // Bytes of the mapped source, from `at` in the mapping, by the kernel where it can.
    void copy_source(qint64 at, size_t bytes) {
        flush();
        loff_t from = source_at + at;
        while (bytes > 0 && error == 0) {
            const ssize_t n = ::copy_file_range(source_fd, &from, fd, nullptr, bytes, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                put(source + (from - source_at), bytes); // through the mapping, then
                return;
            }
            if (n <= 0) {
                error = n < 0 ? errno : ENOSPC;
                break;
            }
            bytes -= size_t(n);
        }
    }
    void set_source(const char* mapped, qint64 bytes, int fd, qint64 at) {
        source = mapped;
        source_bytes = bytes;
        source_fd = fd;
        source_at = at;
    }
    void write(const char* data, size_t bytes) {
        if (source != nullptr && data >= source && data + bytes <= source + source_bytes) {
            copy_source(data - source, bytes);
        } else if (pending.size() + bytes > batch_bytes) {
            flush();
            put(data, bytes);
        } else {
            pending.insert(pending.end(), data, data + bytes);
        }
    }
};

Output& output_of(void* user) {
    return *static_cast<Output*>(user);
}
sf_count_t output_length(void* user) {
    Output& out = output_of(user);
    out.flush();
    struct stat st {};
    return fstat(out.fd, &st) == 0 ? sf_count_t(st.st_size) : -1;
}
sf_count_t output_seek(sf_count_t offset, int whence, void* user) {
    Output& out = output_of(user);
    out.flush();
    return lseek(out.fd, off_t(offset), whence);
}
sf_count_t output_tell(void* user) {
    const Output& out = output_of(user);
    const off_t at = lseek(out.fd, 0, SEEK_CUR);
    return at < 0 ? at : sf_count_t(at) + sf_count_t(out.pending.size());
}
sf_count_t output_read(void* data, sf_count_t bytes, void* user) {
    Output& out = output_of(user);
    out.flush();
    const ssize_t got = ::read(out.fd, data, size_t(bytes));
    return got < 0 ? 0 : got;
}
sf_count_t output_write(const void* data, sf_count_t bytes, void* user) {
    Output& out = output_of(user);
    out.write(static_cast<const char*>(data), size_t(bytes));
    return out.error == 0 ? bytes : 0;
}
SF_VIRTUAL_IO output_io{output_length, output_seek, output_read, output_write, output_tell};

// Writes through the descriptor of a file made empty: opening it again by name would
// truncate it, and some file systems then flush all of its data when it is closed.
SNDFILE* open_for_write(QFile& file, const AudioFormat& format, FileKind kind, bool rf64,
                        Output& output) {
    SF_INFO info{};
    info.samplerate = format.sample_rate();
    info.channels = format.channels();
    info.format = sndfile_format(format, kind, rf64);
    output.fd = file.handle();
    SNDFILE* handle = sf_open_virtual(&output_io, SFM_WRITE, &info, &output);
    if (handle != nullptr)
        set_encoder(handle, kind, format);
    return handle;
}

// A temporary file's name: the target's name, eight hex digits and ".part". Each is locked
// while it is written, so one without a lock was left by a run that was killed.
QString temp_name(const QFileInfo& target, quint32 tag) {
    return QStringLiteral("%1/%2.%3.part")
        .arg(target.absolutePath(), target.fileName().left(200))
        .arg(tag, 8, 16, QChar(u'0'));
}

// A new empty file beside target, open for writing and locked, made with the usual
// permissions (a temporary-file class makes it private to its owner, and the rename would
// keep that).
std::unique_ptr<QFile> reserve_beside(const QString& target, QString& why) {
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = temp_name(info, QRandomGenerator::global()->generate());
        auto file = std::make_unique<QFile>(name);
        errno = 0;
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            if (::flock(file->handle(), LOCK_EX | LOCK_NB) != 0) {
                why = system_error_text(errno);
                file->remove();
                return nullptr;
            }
            return file;
        }
        const int error = errno;
        if (!QFileInfo::exists(name)) {
            why = error != 0 ? system_error_text(error) : file->errorString();
            return nullptr;
        }
    }
    why = QCoreApplication::translate("speech", "no free temporary name");
    return nullptr;
}

// The temporary files beside target that no running export holds.
void remove_stale_beside(const QString& target) {
    const QFileInfo info(target);
    const QString stem = info.fileName().left(200);
    const QRegularExpression ours(
        QStringLiteral("^%1\\.[0-9a-f]{8}\\.part$").arg(QRegularExpression::escape(stem)));
    const QDir folder(info.absolutePath());
    for (const QString& name : folder.entryList({stem + QStringLiteral(".*.part")},
                                                QDir::Files | QDir::Hidden | QDir::System)) {
        if (!ours.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

// The 44-byte header of a PCM WAV file with data_bytes of audio; past what 32 bits hold the
// sizes say "unknown", as a stream's do.
QByteArray wav_header(const AudioFormat& format, qint64 data_bytes) {
    const quint32 data = data_bytes > 0xFFFFFFFFll - 36 ? 0xFFFFFFFFu : quint32(data_bytes);
    const quint32 riff = data == 0xFFFFFFFFu ? 0xFFFFFFFFu : data + 36 + (data & 1);
    QByteArray h(44, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, h.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, h.data() + at); };
    std::memcpy(h.data(), "RIFF", 4);
    put32(4, riff);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1); // PCM
    put16(22, quint16(format.channels()));
    put32(24, quint32(format.sample_rate()));
    put32(28, quint32(format.sample_rate() * format.block_align()));
    put16(32, quint16(format.block_align()));
    put16(34, quint16(format.bits()));
    std::memcpy(h.data() + 36, "data", 4);
    put32(40, data);
    return h;
}

void discard(std::unique_ptr<QFile> file) {
    file->close();
    file->remove();
}

std::filesystem::path fs_path(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString error_text(const std::error_code& error) {
    return error.category() == std::generic_category() || error.category() == std::system_category()
               ? system_error_text(error.value())
               : QString::fromLocal8Bit(error.message());
}

// Why a libsndfile call failed: the system's error, in the program's words, where the call
// met one (errno cleared before it), else the library's text.
QString sndfile_reason(int error, SNDFILE* handle) {
    return error != 0 ? system_error_text(error) : QString::fromLocal8Bit(sf_strerror(handle));
}

// Every failure of a file stream is one of the file system's.
Status io_failure(QString why) {
    return Status::failure(std::move(why), Status::Kind::io);
}

Status not_written(const QString& path, const QString& why) {
    return io_failure(QCoreApplication::translate("speech", "The file %1 could not be written: %2")
                          .arg(path, why));
}

} // namespace

struct FileStream::File {
    SNDFILE* handle = nullptr;   // null after a failed switch to RF64: nothing more is written
    QString path;                // where the file is wanted
    std::unique_ptr<QFile> temp; // what is written, renamed to path by Close
    bool rf64 = false;
    FileKind kind = FileKind::wav;
    std::unique_ptr<Output> output; // libsndfile's writes
    bool target_existed = false;    // a file was at path when the rendering began
    // Written through a descriptor (a FIFO, a device, standard output): no temporary file.
    int through = -1;
    bool owned = false;       // the descriptor is closed by Close
    qint64 header_at = -1;    // where its header lies, when it can be written again
    qint64 through_bytes = 0; // audio written through it
};

FileStream::FileStream(qint64 plain_wav_data_limit) : m_plain_limit(plain_wav_data_limit) {}

FileStream::~FileStream() {
    Close().ignore_failure(); // nobody is left to tell
}

bool FileStream::is_open() const {
    std::lock_guard lock(m_mutex);
    return m_file != nullptr;
}

Status FileStream::Open(const QString& wanted) {
    Status closed = Close();
    if (!closed)
        return closed;
    // A link is followed: what it points at is written, and the link stays.
    QString path = wanted;
    const QFileInfo link(wanted);
    if (link.isSymLink()) {
        const QString canonical = link.canonicalFilePath();
        path = canonical.isEmpty() ? link.symLinkTarget() : canonical;
    }
    const QFileInfo target(path);
    if (target.isDir())
        return not_written(wanted, QCoreApplication::translate("speech", "it is a folder"));
    if (target.exists() && !target.isFile()) {
        if (m_kind != FileKind::wav)
            return not_written(
                wanted, QCoreApplication::translate("speech",
                                                    "only a WAV stream can be written through it"));
        // A FIFO, a device: written through, never waited on to open.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            return not_written(wanted, errno == ENXIO ? QCoreApplication::translate(
                                                            "speech", "no program reads from it")
                                                      : system_error_text(errno));
        }
        return open_through(fd, wanted, true);
    }
    // The rename would replace a file that may not be written (opened to append, it stays
    // as it is).
    if (target.exists()) {
        QFile existing(path);
        if (!existing.open(QIODevice::Append | QIODevice::ExistingOnly))
            return not_written(wanted, QCoreApplication::translate("speech", "it is read-only"));
    }
    remove_stale_beside(path);
    QString why;
    std::unique_ptr<QFile> temp = reserve_beside(path, why);
    if (!temp)
        return not_written(wanted, why);
    auto output = std::make_unique<Output>();
    errno = 0;
    SNDFILE* handle = open_for_write(*temp, Format(), m_kind, false, *output);
    if (handle == nullptr) {
        why = sndfile_reason(errno, nullptr);
        discard(std::move(temp));
        return not_written(wanted, why);
    }
    std::lock_guard lock(m_mutex);
    m_file = std::make_unique<File>(
        File{handle, path, std::move(temp), false, m_kind, std::move(output), target.exists()});
    m_open_format = Format();
    m_frames = 0;
    m_write_error = Status::success();
    m_kept.clear();
    m_abandoned = false;
    return Status::success();
}

Status FileStream::OpenDescriptor(int descriptor, const QString& name) {
    Status closed = Close();
    if (!closed)
        return closed;
    if (m_kind != FileKind::wav)
        return not_written(name, QCoreApplication::translate(
                                     "speech", "only a WAV stream can be written through it"));
    return open_through(descriptor, name, false);
}

Status FileStream::open_through(int descriptor, const QString& name, bool owned) {
    // A reader that goes away is a failed write, not the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
    auto file = std::make_unique<File>();
    file->path = name;
    file->through = descriptor;
    file->owned = owned;
    struct stat st {};
    // A regular file behind the descriptor (standard output sent to a file) gets its sizes
    // written at the end.
    if (::fstat(descriptor, &st) == 0 && S_ISREG(st.st_mode))
        file->header_at = ::lseek(descriptor, 0, SEEK_CUR);
    std::lock_guard lock(m_mutex);
    m_file = std::move(file);
    m_open_format = Format();
    m_frames = 0;
    m_write_error = Status::success();
    m_kept.clear();
    m_abandoned = false;
    const QByteArray header = wav_header(m_open_format, 0xFFFFFFFFll);
    Status written = write_through(header.constData(), header.size());
    if (!written) {
        if (owned)
            ::close(descriptor);
        m_file.reset();
        // It was opened: a header that does not fit (/dev/full) is a failed write, as any
        // later one would be, not a name that cannot be opened.
        written.kind = Status::Kind::engine;
        return written;
    }
    return Status::success();
}

void FileStream::abandon() {
    m_abandoned = true;
}

bool FileStream::write_failed() const {
    std::lock_guard lock(m_mutex);
    return !m_write_error;
}

QString FileStream::kept_beside() const {
    std::lock_guard lock(m_mutex);
    return m_kept;
}

// Waits for a slow reader in short polls, so that a stop is heard.
Status FileStream::write_through(const char* data, qint64 bytes) {
    File& file = *m_file;
    while (bytes > 0) {
        const ssize_t n = ::write(file.through, data, size_t(bytes));
        if (n > 0) {
            data += n;
            bytes -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (m_abandoned)
                return Status::success(); // stopped: the rest is not wanted
            pollfd wait{file.through, POLLOUT, 0};
            ::poll(&wait, 1, 100);
            continue;
        }
        return io_failure(QCoreApplication::translate("speech", "Writing %1 failed: %2")
                              .arg(file.path, system_error_text(errno)));
    }
    return Status::success();
}

Status FileStream::Close(Ending ending) {
    std::lock_guard lock(m_mutex);
    if (!m_file)
        return Status::success();
    const std::unique_ptr<File> file = std::move(m_file);
    Status result = std::exchange(m_write_error, Status::success());
    if (file->through >= 0) {
        if (file->header_at >= 0) {
            const QByteArray header = wav_header(m_open_format, file->through_bytes);
            if (::pwrite(file->through, header.constData(), size_t(header.size()),
                         file->header_at) != header.size() &&
                result)
                result = io_failure(
                    QCoreApplication::translate("speech", "The file %1 could not be finished: %2")
                        .arg(file->path, system_error_text(errno)));
        }
        if (file->owned)
            ::close(file->through);
        return result;
    }
    if (file->handle != nullptr) {
        const int error = sf_close(file->handle);
        if (error != 0 && result)
            result = io_failure(
                QCoreApplication::translate("speech", "The file %1 could not be finished: %2")
                    .arg(file->path, QString::fromLocal8Bit(sf_error_number(error))));
    }
    if (file->output)
        file->output->flush(); // the header, written last
    if (file->output && file->output->error != 0 && result)
        result = not_written(file->path, system_error_text(file->output->error));
    // A write that failed leaves what was there as it was, and no partial file.
    if (!result && ending == Ending::Whole)
        ending = Ending::Failed;
    // An encoder stopped mid-stream leaves a file no player can be sure of either.
    if (!result && file->kind != FileKind::wav)
        ending = Ending::Failed;
    // Stopped before any audio: there is nothing to keep (an encoder writes not even a header).
    if (ending == Ending::Stopped && m_frames == 0)
        ending = Ending::Failed;
    if (ending == Ending::Failed) {
        file->temp->close();
        file->temp->remove();
        return result;
    }
    QString where = file->path;
    if (ending == Ending::Stopped && file->target_existed) {
        // What was there stays; the part rendered is kept beside it, under a name the next
        // export's clean-up leaves alone.
        where = file->temp->fileName();
        where.replace(where.size() - 5, 5,
                      QStringLiteral(".stopped.") +
                          QString::fromLatin1(file_kind_info(file->kind).extension));
    }
    // Renamed while still open and locked, so that no other export takes it for a stale one.
    std::error_code error;
    std::filesystem::rename(fs_path(file->temp->fileName()), fs_path(where), error);
    file->temp->close();
    if (error) {
        file->temp->remove();
        // What was not put where it was wanted is the failure the user needs to hear of.
        return io_failure(
            QCoreApplication::translate("speech", "The file %1 could not be saved: %2")
                .arg(where, error_text(error)));
    }
    if (where != file->path)
        m_kept = where;
    return result;
}

Status FileStream::begin(const AudioFormat& requested, StreamEvents& events,
                         const std::atomic<bool>& cancelled, AudioFormat& actual) {
    Q_UNUSED(requested);
    Q_UNUSED(cancelled);
    std::lock_guard lock(m_mutex);
    m_events = &events;
    m_begin_frame = m_frames;
    events.start(m_frames * m_open_format.block_align());
    if (!m_file)
        return io_failure(QCoreApplication::translate("speech", "The file stream is not open."));
    actual = m_open_format;
    return Status::success();
}

Status FileStream::write(const char* data, qint64 bytes) {
    std::lock_guard lock(m_mutex);
    Status written = write_locked(data, bytes);
    if (!written)
        note_write_error(written);
    return written;
}

Status FileStream::write_locked(const char* data, qint64 bytes) {
    if (!m_file)
        return io_failure(QCoreApplication::translate("speech", "The file stream was closed."));
    if (m_file->through >= 0) {
        Status written = write_through(data, bytes);
        if (written) {
            m_file->through_bytes += bytes;
            m_frames += bytes / m_open_format.block_align();
        }
        return written;
    }
    if (m_file->kind != FileKind::wav)
        return write_encoded(data, bytes);
    if (!m_file->rf64 && m_file->handle != nullptr &&
        m_frames * m_open_format.block_align() + bytes > m_plain_limit) {
        Status switched = switch_to_rf64();
        if (!switched)
            return switched;
    }
    if (m_file->handle == nullptr)
        return not_written(m_file->path,
                           QCoreApplication::translate("speech", "it could not grow past 4 GiB"));
    const sf_count_t written = sf_write_raw(m_file->handle, data, bytes);
    m_frames += written / m_open_format.block_align();
    return written_whole(written == bytes);
}

Status FileStream::append_from(int fd, qint64 bytes) {
    std::lock_guard lock(m_mutex);
    Status appended = append_locked(fd, bytes);
    if (!appended)
        note_write_error(appended);
    return appended;
}

// libsndfile counts the data it writes itself, and sizes the data chunk by that count: audio
// copied in behind its back would be left out of the header. So each stretch of the file is
// mapped and handed to its write, and the output, seeing the mapping, has the kernel copy the
// stretch from the file: no page of it is read through this process.
Status FileStream::append_locked(int fd, qint64 bytes) {
    constexpr qint64 stretch = qint64(8) << 20; // mapped at a time
    const QString path = m_file ? m_file->path : QString();
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size < bytes) // a mapping past the end would fault
        return not_written(path, QCoreApplication::translate("speech", "a part of it is missing"));
    for (qint64 at = 0; at < bytes;) {
        const qint64 n = std::min(stretch, bytes - at);
        void* mapped = mmap(nullptr, size_t(n), PROT_READ, MAP_PRIVATE, fd, at);
        if (mapped == MAP_FAILED)
            return not_written(path, system_error_text(errno));
        if (m_file && m_file->output)
            m_file->output->set_source(static_cast<const char*>(mapped), n, fd, at);
        Status written = write_locked(static_cast<const char*>(mapped), n);
        if (m_file && m_file->output)
            m_file->output->set_source(nullptr, 0, -1, 0);
        munmap(mapped, size_t(n));
        if (!written)
            return written;
        at += n;
    }
    return Status::success();
}

// The encoders take samples, not bytes: 16-bit as they are, 8-bit unsigned moved to signed.
// They take them a block at a time: the Vorbis encoder sizes a buffer on the stack by the
// first write (a whole appended piece overflows it), and the samples held stay few.
Status FileStream::write_encoded(const char* data, qint64 bytes) {
    const int channels = m_open_format.channels();
    const qint64 block = qint64(encoder_block_frames) * channels;
    const bool eight = m_open_format.bits() == 8;
    const qint64 total = eight ? bytes : bytes / 2;
    for (qint64 done = 0; done < total;) {
        const qint64 count = std::min(block, total - done);
        m_samples.resize(size_t(count));
        if (eight) {
            const auto* from = reinterpret_cast<const quint8*>(data) + done;
            for (qint64 i = 0; i < count; ++i)
                m_samples[size_t(i)] = short((int(from[i]) - 128) << 8);
        } else {
            std::memcpy(m_samples.data(), data + done * 2, size_t(count) * 2);
        }
        const sf_count_t written = sf_write_short(m_file->handle, m_samples.data(), count);
        m_frames += written / channels;
        done += count;
        const Status whole = written_whole(written == count);
        if (!whole)
            return whole;
    }
    return Status::success();
}

// A write through libsndfile: its output's failure, else the library's own.
Status FileStream::written_whole(bool all_taken) const {
    if (m_file->output->error != 0)
        return io_failure(QCoreApplication::translate("speech", "Writing %1 failed: %2")
                              .arg(m_file->path, system_error_text(m_file->output->error)));
    if (!all_taken)
        return io_failure(
            QCoreApplication::translate("speech", "Writing %1 failed: %2")
                .arg(m_file->path, QString::fromLocal8Bit(sf_strerror(m_file->handle))));
    return Status::success();
}

// A plain WAV header has no room for 64-bit sizes, so the audio so far is copied once into a
// new RF64 file beside it, which then takes the rest. Should that fail, the plain file stays
// as it was, holding everything that fitted.
Status FileStream::switch_to_rf64() {
    File& file = *m_file;
    const int closed = sf_close(file.handle);
    file.handle = nullptr;
    file.output->flush();
    if (closed != 0)
        return not_written(file.path, QString::fromLocal8Bit(sf_error_number(closed)));
    if (file.output->error != 0)
        return not_written(file.path, system_error_text(file.output->error));
    QString why;
    std::unique_ptr<QFile> temp = reserve_beside(file.path, why);
    if (!temp)
        return not_written(file.path, why);
    auto output = std::make_unique<Output>();
    // A file being appended goes on being copied by the kernel.
    output->set_source(file.output->source, file.output->source_bytes, file.output->source_fd,
                       file.output->source_at);
    SNDFILE* out = open_for_write(*temp, m_open_format, FileKind::wav, true, *output);
    SF_INFO in_info{};
    SNDFILE* in = sf_open(QFile::encodeName(file.temp->fileName()).constData(), SFM_READ, &in_info);
    const qint64 expected = m_frames * m_open_format.block_align();
    qint64 copied = 0;
    if (out == nullptr || in == nullptr) {
        why = QString::fromLocal8Bit(sf_strerror(out == nullptr ? nullptr : in));
    } else {
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const sf_count_t got = sf_read_raw(in, buffer.data(), sf_count_t(buffer.size()));
            if (got <= 0)
                break;
            if (sf_write_raw(out, buffer.data(), got) != got) {
                why = output->error != 0 ? system_error_text(output->error)
                                         : QString::fromLocal8Bit(sf_strerror(out));
                break;
            }
            copied += got;
        }
        if (copied != expected && why.isEmpty())
            why = QCoreApplication::translate("speech", "its audio could not be read back");
    }
    if (in != nullptr)
        sf_close(in);
    if (copied != expected || out == nullptr) {
        if (out != nullptr)
            sf_close(out);
        discard(std::move(temp));
        return not_written(file.path, why);
    }
    discard(std::move(file.temp));
    file.temp = std::move(temp);
    file.output = std::move(output);
    file.handle = out;
    file.rf64 = true;
    return Status::success();
}

void FileStream::note_write_error(Status failed) {
    if (m_write_error)
        m_write_error = std::move(failed);
}

void FileStream::word(qint64 frame, int character_position, int length) {
    std::lock_guard lock(m_mutex);
    if (m_events)
        m_events->word((m_begin_frame + frame) * m_open_format.block_align(), character_position,
                       length);
}

void FileStream::end(bool purged) {
    Q_UNUSED(purged);
    std::lock_guard lock(m_mutex);
    if (m_events)
        m_events->end(m_frames * m_open_format.block_align());
    m_events = nullptr;
}

} // namespace speech
