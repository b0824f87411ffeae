// The one file that uses libsndfile.
#include "speech/file_stream.h"

#include "state/system_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <sndfile.h>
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

// The encoders' own writes, through the descriptor, each one's failure kept: some encoders
// go on as if a write that did not fit had.
struct EncoderOutput {
    int fd = -1;
    int error = 0; // the errno of the first failed write
};

sf_count_t output_length(void* user) {
    struct stat st {};
    return fstat(static_cast<EncoderOutput*>(user)->fd, &st) == 0 ? sf_count_t(st.st_size) : -1;
}
sf_count_t output_seek(sf_count_t offset, int whence, void* user) {
    return lseek(static_cast<EncoderOutput*>(user)->fd, off_t(offset), whence);
}
sf_count_t output_tell(void* user) {
    return lseek(static_cast<EncoderOutput*>(user)->fd, 0, SEEK_CUR);
}
sf_count_t output_read(void* data, sf_count_t bytes, void* user) {
    const ssize_t got = ::read(static_cast<EncoderOutput*>(user)->fd, data, size_t(bytes));
    return got < 0 ? 0 : got;
}
sf_count_t output_write(const void* data, sf_count_t bytes, void* user) {
    auto* out = static_cast<EncoderOutput*>(user);
    sf_count_t done = 0;
    while (done < bytes) {
        const ssize_t put =
            ::write(out->fd, static_cast<const char*>(data) + done, size_t(bytes - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (out->error == 0)
                out->error = put < 0 ? errno : ENOSPC;
            break;
        }
        done += put;
    }
    return done;
}
SF_VIRTUAL_IO encoder_io{output_length, output_seek, output_read, output_write, output_tell};

// Writes through the descriptor of a file made empty: opening it again by name would
// truncate it, and some file systems then flush all of its data when it is closed. A
// compressed kind writes through output.
SNDFILE* open_for_write(QFile& file, const AudioFormat& format, FileKind kind, bool rf64,
                        EncoderOutput* output = nullptr) {
    SF_INFO info{};
    info.samplerate = format.sample_rate();
    info.channels = format.channels();
    info.format = sndfile_format(format, kind, rf64);
    SNDFILE* handle = nullptr;
    if (kind == FileKind::wav) {
        handle = sf_open_fd(file.handle(), SFM_WRITE, &info, SF_FALSE);
    } else {
        output->fd = file.handle();
        handle = sf_open_virtual(&encoder_io, SFM_WRITE, &info, output);
    }
    if (handle != nullptr)
        set_encoder(handle, kind, format);
    return handle;
}

// A new empty file beside target, open for writing, made with the usual permissions (a
// temporary-file class makes it private to its owner, and the rename would keep that).
std::unique_ptr<QFile> reserve_beside(const QString& target, QString& why) {
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1/%2.%3.part")
                                 .arg(info.absolutePath(), info.fileName().left(200))
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        auto file = std::make_unique<QFile>(name);
        errno = 0;
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return file;
        const int error = errno;
        if (!QFileInfo::exists(name)) {
            why = error != 0 ? system_error_text(error) : file->errorString();
            return nullptr;
        }
    }
    why = QCoreApplication::translate("speech", "no free temporary name");
    return nullptr;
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
    std::unique_ptr<EncoderOutput> output; // a compressed kind's writes
};

FileStream::FileStream(qint64 plain_wav_data_limit) : m_plain_limit(plain_wav_data_limit) {}

FileStream::~FileStream() {
    Close().ignore_failure(); // nobody is left to tell
}

bool FileStream::is_open() const {
    std::lock_guard lock(m_mutex);
    return m_file != nullptr;
}

Status FileStream::Open(const QString& path) {
    Status closed = Close();
    if (!closed)
        return closed;
    const QFileInfo target(path);
    if (target.isDir())
        return not_written(path, QCoreApplication::translate("speech", "it is a folder"));
    // The rename would replace a file that may not be written (opened to append, it stays
    // as it is).
    if (target.exists()) {
        QFile existing(path);
        if (!existing.open(QIODevice::Append | QIODevice::ExistingOnly))
            return not_written(path, QCoreApplication::translate("speech", "it is read-only"));
    }
    QString why;
    std::unique_ptr<QFile> temp = reserve_beside(path, why);
    if (!temp)
        return not_written(path, why);
    auto output = std::make_unique<EncoderOutput>();
    errno = 0;
    SNDFILE* handle = open_for_write(*temp, Format(), m_kind, false, output.get());
    if (handle == nullptr) {
        why = sndfile_reason(errno, nullptr);
        discard(std::move(temp));
        return not_written(path, why);
    }
    std::lock_guard lock(m_mutex);
    m_file = std::make_unique<File>(
        File{handle, path, std::move(temp), false, m_kind, std::move(output)});
    m_open_format = Format();
    m_frames = 0;
    m_write_error = Status::success();
    return Status::success();
}

Status FileStream::Close() {
    std::lock_guard lock(m_mutex);
    if (!m_file)
        return Status::success();
    const std::unique_ptr<File> file = std::move(m_file);
    Status result = std::exchange(m_write_error, Status::success());
    if (file->handle != nullptr) {
        const int error = sf_close(file->handle);
        if (error != 0 && result)
            result = io_failure(
                QCoreApplication::translate("speech", "The file %1 could not be finished: %2")
                    .arg(file->path, QString::fromLocal8Bit(sf_error_number(error))));
    }
    if (file->output && file->output->error != 0 && result)
        result = not_written(file->path, system_error_text(file->output->error));
    file->temp->close();
    // An encoder that could not write its stream leaves a file no player can be sure of.
    if (!result && file->kind != FileKind::wav) {
        file->temp->remove();
        return result;
    }
    std::error_code error;
    std::filesystem::rename(fs_path(file->temp->fileName()), fs_path(file->path), error);
    if (error) {
        file->temp->remove();
        // What was not put where it was wanted is the failure the user needs to hear of.
        return io_failure(
            QCoreApplication::translate("speech", "The file %1 could not be saved: %2")
                .arg(file->path, error_text(error)));
    }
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
    errno = 0;
    const sf_count_t written = sf_write_raw(m_file->handle, data, bytes);
    const int error = errno;
    m_frames += written / m_open_format.block_align();
    if (written != bytes)
        return io_failure(QCoreApplication::translate("speech", "Writing %1 failed: %2")
                              .arg(m_file->path, sndfile_reason(error, m_file->handle)));
    return Status::success();
}

Status FileStream::append_from(int fd, qint64 bytes) {
    std::lock_guard lock(m_mutex);
    Status appended = append_locked(fd, bytes);
    if (!appended)
        note_write_error(appended);
    return appended;
}

// libsndfile counts the data it writes itself, and sizes the data chunk by that count: audio
// copied in behind its back would be left out of the header. So each stretch of the piece is
// mapped and handed to its write: the kernel copies it from the page cache into the file, and
// the audio passes through no buffer of this process.
Status FileStream::append_locked(int fd, qint64 bytes) {
    constexpr qint64 stretch = qint64(8) << 20; // mapped at a time: the memory stays small
    const QString path = m_file ? m_file->path : QString();
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size < bytes) // a mapping past the end would fault
        return not_written(path, QCoreApplication::translate("speech", "a part of it is missing"));
    for (qint64 at = 0; at < bytes;) {
        const qint64 n = std::min(stretch, bytes - at);
        void* mapped = mmap(nullptr, size_t(n), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, at);
        if (mapped == MAP_FAILED)
            return not_written(path, system_error_text(errno));
        Status written = write_locked(static_cast<const char*>(mapped), n);
        munmap(mapped, size_t(n));
        if (!written)
            return written;
        at += n;
    }
    return Status::success();
}

// The encoders take samples, not bytes: 16-bit as they are, 8-bit unsigned moved to signed.
Status FileStream::write_encoded(const char* data, qint64 bytes) {
    if (bytes <= 0)
        return Status::success();
    const bool eight = m_open_format.bits() == 8;
    const qint64 count = eight ? bytes : bytes / 2;
    m_samples.resize(size_t(count));
    if (eight) {
        for (qint64 i = 0; i < count; ++i)
            m_samples[size_t(i)] = short((int(quint8(data[i])) - 128) << 8);
    } else {
        std::memcpy(m_samples.data(), data, size_t(count) * 2);
    }
    const sf_count_t written = sf_write_short(m_file->handle, m_samples.data(), count);
    m_frames += written / m_open_format.channels();
    if (m_file->output->error != 0)
        return io_failure(QCoreApplication::translate("speech", "Writing %1 failed: %2")
                              .arg(m_file->path, system_error_text(m_file->output->error)));
    if (written != count)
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
    if (closed != 0)
        return not_written(file.path, QString::fromLocal8Bit(sf_error_number(closed)));
    QString why;
    std::unique_ptr<QFile> temp = reserve_beside(file.path, why);
    if (!temp)
        return not_written(file.path, why);
    SNDFILE* out = open_for_write(*temp, m_open_format, FileKind::wav, true);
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
                why = QString::fromLocal8Bit(sf_strerror(out));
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
