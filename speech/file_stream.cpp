// The one file that uses libsndfile.
#include "speech/file_stream.h"

#include "state/system_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <sndfile.h>

namespace speech {
namespace {

int sndfile_format(const AudioFormat& format, bool rf64) {
    return (rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) |
           (format.bits() == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
}

// Writes through the descriptor of a file made empty: opening it again by name would
// truncate it, and some file systems then flush all of its data when it is closed.
SNDFILE* open_for_write(QFile& file, const AudioFormat& format, bool rf64) {
    SF_INFO info{};
    info.samplerate = format.sample_rate();
    info.channels = format.channels();
    info.format = sndfile_format(format, rf64);
    return sf_open_fd(file.handle(), SFM_WRITE, &info, SF_FALSE);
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
    errno = 0;
    SNDFILE* handle = open_for_write(*temp, Format(), false);
    if (handle == nullptr) {
        why = sndfile_reason(errno, nullptr);
        discard(std::move(temp));
        return not_written(path, why);
    }
    std::lock_guard lock(m_mutex);
    m_file = std::make_unique<File>(File{handle, path, std::move(temp), false});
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
    file->temp->close();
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
    SNDFILE* out = open_for_write(*temp, m_open_format, true);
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
