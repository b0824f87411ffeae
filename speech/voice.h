#pragma once
// speech::Voice, the one voice object of the program.
//
// Usage from the user-interface thread (the thread that created the voice):
//   Status status;
//   auto voice = speech::Voice::create(&status);       // null with a message on failure
//   VoiceTokens tokens = voice->GetVoices();           // same order on every call
//   voice->setVoice(tokens.Item(0));
//   voice->setRate(0); voice->setVolume(100);
//   voice->Speak(text, speech::SVSFlagsAsync);         // returns at once
//   voice->Speak(QString(), speech::SVSFPurgeBeforeSpeak); // stops and discards everything
//   voice->WaitUntilDone(-1);                          // blocks until all is rendered
//
// Output goes to AudioOutputStream(): by default a DeviceStream (the default audio output,
// or its real-time clock when no device opens). To export, set a FileStream:
//   auto file = std::make_shared<speech::FileStream>();
//   file->Format().setType(35); file->Open(path);
//   voice->setAllowAudioOutputFormatChangesOnNextSet(false);
//   voice->setAudioOutputStream(file);
//   voice->Speak(text, 1); voice->WaitUntilDone(-1); file->Close();
//
// Events (StartStream, Word, EndStream) arrive on the voice's thread through its event queue,
// never inside the call that started the speech. Each speech stream that started raises
// exactly one EndStream, also when purged or failed. Word gives the 0-based position and the
// length, in UTF-16 units of the text passed to Speak, of the whole word being spoken, so that
// selecting (position, length) in a text box selects that word. Events queued while the
// thread is blocked (WaitUntilDone) are delivered afterwards.

#include "speech/audio_format.h"
#include "speech/audio_stream.h"
#include "speech/device_stream.h"
#include "speech/file_stream.h"
#include "speech/status.h"
#include "speech/synthesizer.h"
#include "speech/voice_token.h"

#include <QObject>
#include <QString>

#include <memory>

namespace speech {

inline constexpr int SVSFDefault = 0;          // speak and wait until done
inline constexpr int SVSFlagsAsync = 1;        // queue the text and return at once
inline constexpr int SVSFPurgeBeforeSpeak = 2; // first stop and discard what is spoken or queued

inline constexpr int min_rate = -10, max_rate = 10;
inline constexpr int min_volume = 0, max_volume = 100;

class Voice final : public QObject {
    Q_OBJECT
public:
    // The voices of both engines (flite's, then espeak-ng's) on the default audio output.
    static std::unique_ptr<Voice> create(Status* status);
    // Any synthesizer and output stream (null: a DeviceStream), set as setAudioOutputStream
    // sets it while format changes are allowed; for tests and benchmarks.
    static std::unique_ptr<Voice> create(std::unique_ptr<Synthesizer> synthesizer, Status* status,
                                         std::shared_ptr<AudioStream> output = nullptr);
    ~Voice() override; // purges and stops the threads

    // May be empty: the voice then only purges, and Speak of a text fails.
    VoiceTokens GetVoices() const;
    const VoiceToken& voice() const { return m_voice; }
    // Later Speak calls use the token; a token not from GetVoices is refused.
    Status setVoice(const VoiceToken& token);

    int Rate() const { return m_rate; }
    void setRate(int rate); // clamped to -10..10; applies from the next Speak
    // Whether the Chinese characters of a text are read by the Mandarin voice, the rest by the
    // chosen one (on by default); applies from the next Speak.
    bool MandarinForChinese() const { return m_mandarin; }
    void setMandarinForChinese(bool on) { m_mandarin = on; }
    int Volume() const;
    void setVolume(int volume); // clamped to 0..100; applies at once, also to running speech

    // Flags: SVSFlagsAsync, SVSFPurgeBeforeSpeak. An empty text with the purge flag only
    // purges. *stream_number (optional) receives the number the events will carry, or 0.
    Status Speak(const QString& text, int flags, int* stream_number = nullptr);
    // True when all queued speech was rendered (heard, on a paced stream) within timeout_ms;
    // -1 waits without limit.
    bool WaitUntilDone(int timeout_ms);

    std::shared_ptr<AudioStream> AudioOutputStream() const { return m_output; }
    // Later Speak calls render into stream (null: a new default DeviceStream). When format
    // changes are allowed the stream's format becomes the engine's own
    // (SAFT22kHz16BitMono; flite's 16 kHz is resampled to it), as far as the stream accepts it.
    Status setAudioOutputStream(std::shared_ptr<AudioStream> stream);
    void setAllowAudioOutputFormatChangesOnNextSet(bool allow) { m_allow_format_change = allow; }
    bool AllowAudioOutputFormatChangesOnNextSet() const { return m_allow_format_change; }

signals:
    void StartStream(int stream_number, qint64 stream_position);
    void EndStream(int stream_number, qint64 stream_position);
    void Word(int stream_number, qint64 stream_position, int character_position, int length);

protected:
    // Runs the posted deliveries of the event queue (so that sendPostedEvents(voice) flushes
    // them too).
    bool event(QEvent* e) override;

private:
    struct Engine;
    explicit Voice(std::unique_ptr<Engine> engine);

    std::unique_ptr<Engine> m_engine;
    VoiceTokens m_tokens;
    VoiceToken m_voice;
    int m_rate = 0;
    bool m_mandarin = true;
    std::shared_ptr<AudioStream> m_output;
    bool m_allow_format_change = true;
    int m_next_stream = 1;
};

} // namespace speech
