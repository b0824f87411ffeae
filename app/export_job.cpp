#include "app/export_job.h"

namespace {

// Purged speech stops within an engine chunk and the file then closes; this bounds a stuck
// device or file system.
constexpr int end_wait_ms = 30000;

} // namespace

ExportJob::ExportJob(std::shared_ptr<speech::Voice> voice, std::vector<speech::SpokenPart> parts,
                     speech::ExportTarget target, QObject* parent)
    : QObject(parent), m_voice(std::move(voice)), m_parts(std::move(parts)),
      m_target(std::move(target)) {}

ExportJob::~ExportJob() {
    cancel();
    wait(end_wait_ms);
}

void ExportJob::start() {
    m_thread = QThread::create([this] {
        const speech::Status status = speech::render_to_file(
            *m_voice, m_parts, m_target, [this](int done) { emit progressed(done); },
            [this] { return m_cancel.load(); });
        emit finished(status.ok, status.message);
    });
    m_thread->setObjectName(QStringLiteral("export"));
    m_thread->start();
}

bool ExportJob::wait(int ms) {
    if (!m_thread)
        return true;
    if (!m_thread->wait(QDeadlineTimer(ms)))
        return false;
    delete m_thread;
    m_thread = nullptr;
    return true;
}
