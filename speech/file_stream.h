#pragma once
// A WAV file as an output stream: 8-bit unsigned or 16-bit signed PCM in exactly the stream's
// format. Speech rendered into it is appended, as fast as it is made, until Close.

#include "speech/audio_stream.h"

#include <QString>

#include <memory>
#include <mutex>

namespace speech {

class FileStream final : public AudioStream {
public:
    static constexpr int SSFMCreateForWrite = 3;

    FileStream();
    ~FileStream() override; // closes the file

    // Creates (or replaces) the file at path in the current Format(). Only mode 3 exists.
    Status Open(const QString& path, int mode = SSFMCreateForWrite, bool do_events = false);
    // Finishes the header and closes the file; closing a closed stream succeeds. Fails when
    // the header cannot be finished or a write since Open failed (the file is then short).
    Status Close();
    bool is_open() const;

    bool accepts_format_change() const override { return !is_open(); }
    Status begin(const AudioFormat& requested, StreamEvents& events,
                 const std::atomic<bool>& cancelled, AudioFormat& actual) override;
    Status write(const char* data, qint64 bytes) override;
    void word(qint64 frame, int character_position, int length) override;
    void end(bool purged) override;

private:
    struct File;
    mutable std::mutex m_mutex;
    std::unique_ptr<File> m_file;
    AudioFormat m_open_format;
    StreamEvents* m_events = nullptr;
    Status m_write_error;     // the first failed write since Open
    qint64 m_frames = 0;      // frames in the file
    qint64 m_begin_frame = 0; // frames in the file when the current speech stream began
};

} // namespace speech
