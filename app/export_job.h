#pragma once
// One export from the window on a thread of its own: the voice renders the parts into the
// target there, while the window's event loop runs on. Its progress (characters rendered) and
// its end come back as signals, on the thread that made the job. While it runs the job has the
// voice to itself: nothing else may use it until `finished`.

#include "speech/export.h"
#include "speech/voice.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

class ExportJob final : public QObject {
    Q_OBJECT
public:
    ExportJob(std::shared_ptr<speech::Voice> voice, std::vector<speech::SpokenPart> parts,
              speech::ExportTarget target, QObject* parent = nullptr);
    // Stops a rendering still running and waits for its thread.
    ~ExportJob() override;

    void start();
    // Ends the rendering soon, keeping what was rendered (thread-safe).
    void cancel() { m_cancel = true; }
    bool cancel_asked() const { return m_cancel; }
    // Waits for the thread to end, at most `ms`; true once it has.
    bool wait(int ms);

signals:
    void progressed(int characters_done);
    // The rendering is over and the file closed; `message` says why on a failure, or where a
    // stopped rendering went when a file was at the path.
    void finished(bool ok, const QString& message);

private:
    std::shared_ptr<speech::Voice> m_voice;
    std::vector<speech::SpokenPart> m_parts;
    speech::ExportTarget m_target;
    std::atomic<bool> m_cancel = false;
    QThread* m_thread = nullptr;
};
