#pragma once
// A WAV file as an output stream: 8-bit unsigned or 16-bit signed PCM in exactly the stream's
// format. Speech rendered into it is appended as it is made, gathered into large writes, until
// Close.
//
// The audio goes to a temporary file beside the target, which Close renames to the target:
// the target is only there when it is whole, and a folder that vanished or refuses the
// rename is reported. A file stays a plain 44-byte-header WAV while it fits the 4 GiB of a
// RIFF size; audio past that turns it into an RF64 file, which has 64-bit sizes.
//
// Set to another kind before Open, it encodes the PCM it is given (in Format()) as MP3 (64
// kbit/s constant), Ogg Vorbis (quality 0.4), Ogg Opus (about 32 kbit/s) or FLAC, with the
// same temporary name and rename. A compressed file whose writing failed is not put in place.

#include "speech/audio_stream.h"
#include "speech/file_kind.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace speech {

class FileStream final : public AudioStream {
public:
    // The most data bytes a plain WAV file holds: its RIFF size (the file less 8 bytes, with a
    // pad byte after odd data) must fit 32 bits.
    static constexpr qint64 max_plain_wav_data = 0xFFFFFFFFll - 36 - 1;
    // Frames handed to an encoder at a time.
    static constexpr int encoder_block_frames = 4096;

    // Tests reach the switch to RF64 with a smaller limit than a plain WAV file's.
    explicit FileStream(qint64 plain_wav_data_limit = max_plain_wav_data);
    ~FileStream() override; // closes the file

    // The kind of file the next Open starts; WAV unless set.
    FileKind kind() const { return m_kind; }
    void setKind(FileKind kind) { m_kind = kind; }

    // Starts the file for path in the current Format(), created for writing. Fails, naming the
    // file and the reason, when path is a folder or nothing can be written beside it. A path
    // that names something other than a regular file (a FIFO, a device) is written through as
    // a WAV stream, with no temporary file and no rename; it is never waited on to open (a FIFO
    // without a reader fails at once). A symbolic link is followed: what it points at is
    // written. Temporary files of an earlier run that was killed, left beside path, are removed.
    Status Open(const QString& path);
    // Writes a WAV stream through an open descriptor (standard output), named `name` in
    // messages; the caller keeps the descriptor open.
    Status OpenDescriptor(int descriptor, const QString& name);

    // How the rendering ended, which decides what Close leaves at the path.
    enum class Ending {
        Whole,   // put at the path, replacing what was there
        Failed,  // the temporary file goes; what was at the path stays as it was
        Stopped, // put at the path only where nothing was there, else kept beside it; with no
                 // audio yet, nothing is kept
    };
    // Finishes the header and ends the file as `ending` says; closing a closed stream
    // succeeds. Fails, naming the file and the reason, when the file could not be finished or
    // put there, or a write since Open failed (then, too, what was at the path stays).
    Status Close(Ending ending = Ending::Whole);
    // Where Close(Stopped) kept what was rendered when the path already held a file.
    QString kept_beside() const;
    // Writes waiting on a slow reader (a FIFO, a device) give up: the rendering is stopped.
    void abandon();
    bool is_open() const;
    // Whether a write since Open failed (Close then fails with its reason).
    bool write_failed() const;

    bool accepts_format_change() const override { return !is_open(); }
    Status begin(const AudioFormat& requested, StreamEvents& events,
                 const std::atomic<bool>& cancelled, AudioFormat& actual) override;
    Status write(const char* data, qint64 bytes) override;
    void word(qint64 frame, int character_position, int length) override;
    void end(bool purged) override;
    // Appends `bytes` of audio in the open format from the start of the file `fd`, copied by
    // the kernel (copy_file_range: no buffer of this process holds it). Fails as write() does;
    // a file shorter than `bytes` is a failure.
    Status append_from(int fd, qint64 bytes);

private:
    struct File;
    Status write_locked(const char* data, qint64 bytes);
    Status append_locked(int fd, qint64 bytes);
    Status switch_to_rf64();
    Status write_encoded(const char* data, qint64 bytes);
    Status written_whole(bool all_taken) const;
    Status write_through(const char* data, qint64 bytes);
    Status open_through(int descriptor, const QString& name, bool owned);
    void note_write_error(Status failed);

    const qint64 m_plain_limit;
    FileKind m_kind = FileKind::wav;
    std::vector<short> m_samples; // a compressed file's samples, as the encoder takes them
    QString m_kept;               // where the last stopped rendering was kept beside its path
    std::atomic<bool> m_abandoned{false};
    mutable std::mutex m_mutex;
    std::unique_ptr<File> m_file;
    AudioFormat m_open_format;
    StreamEvents* m_events = nullptr;
    Status m_write_error;     // the first failed write since Open
    qint64 m_frames = 0;      // frames in the file
    qint64 m_begin_frame = 0; // frames in the file when the current speech stream began
};

} // namespace speech
