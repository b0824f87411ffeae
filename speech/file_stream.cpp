// The one file that uses libsndfile.
#include "speech/file_stream.h"

#include <QFile>

#include <utility>

#include <sndfile.h>

namespace speech {

struct FileStream::File {
    SNDFILE* handle = nullptr;
    QString path;
};

FileStream::FileStream() = default;

FileStream::~FileStream() {
    Close().ignore_failure(); // nobody is left to tell
}

bool FileStream::is_open() const {
    std::lock_guard lock(m_mutex);
    return m_file != nullptr;
}

Status FileStream::Open(const QString& path, int mode, bool do_events) {
    Q_UNUSED(do_events);
    if (mode != SSFMCreateForWrite)
        return Status::failure(QStringLiteral("Only files created for writing are supported."));
    Status closed = Close();
    if (!closed)
        return closed;
    SF_INFO info{};
    info.samplerate = Format().sample_rate();
    info.channels = Format().channels();
    info.format = SF_FORMAT_WAV | (Format().bits() == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    const QByteArray name = QFile::encodeName(path);
    SNDFILE* handle = sf_open(name.constData(), SFM_WRITE, &info);
    if (handle == nullptr)
        return Status::failure(QStringLiteral("The file %1 could not be created: %2")
                                   .arg(path, QString::fromLocal8Bit(sf_strerror(nullptr))));
    std::lock_guard lock(m_mutex);
    m_file = std::make_unique<File>(File{handle, path});
    m_open_format = Format();
    m_frames = 0;
    m_write_error = Status::success();
    return Status::success();
}

Status FileStream::Close() {
    std::lock_guard lock(m_mutex);
    if (!m_file)
        return Status::success();
    const int error = sf_close(m_file->handle);
    const QString path = m_file->path;
    m_file.reset();
    if (error != 0)
        return Status::failure(QStringLiteral("The file %1 could not be finished.").arg(path));
    return std::exchange(m_write_error, Status::success());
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
        return Status::failure(QStringLiteral("The file stream is not open."));
    actual = m_open_format;
    return Status::success();
}

Status FileStream::write(const char* data, qint64 bytes) {
    std::lock_guard lock(m_mutex);
    if (!m_file)
        return Status::failure(QStringLiteral("The file stream was closed."));
    const sf_count_t written = sf_write_raw(m_file->handle, data, bytes);
    m_frames += written / m_open_format.block_align();
    if (written != bytes) {
        Status failed = Status::failure(
            QStringLiteral("Writing %1 failed: %2")
                .arg(m_file->path, QString::fromLocal8Bit(sf_strerror(m_file->handle))));
        if (m_write_error)
            m_write_error = failed;
        return failed;
    }
    return Status::success();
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
