// festival's HTS voices behind Synthesizer. festival runs in a worker process of ours
// (speech/festival_worker.cpp, over speech/festival_protocol.h): it is one Scheme interpreter
// per process, whose collector scans the stack of the thread that started it, and whose
// errors outside a trap end the process. In a child none of that reaches the program, and a
// worker that dies or hangs is replaced.
//
// HTS renders an utterance whole, so a text goes one sentence at a time (a long one in
// clauses), the next one asked for while the last is heard: a purge waits for one piece at most.

#include "speech/english_bytes.h"
#include "speech/festival_protocol.h"
#include "speech/sentences.h"
#include "speech/synthesizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

extern char** environ;

namespace speech {
namespace {

namespace fp = festival_protocol;
using Clock = std::chrono::steady_clock;

const QString engine_name = QStringLiteral("festival");
const QString worker_name = QStringLiteral("vocab-trainer-festival");
constexpr int chunk_samples = 1600;  // 50 ms at 32 kHz: how soon a purge takes hold
constexpr int clause_words = 20;     // a sentence this long is split at its next clause mark
constexpr int max_words = 40;        // and one without any at this many words
constexpr int max_word_letters = 64; // a longer "word" is said in pieces of this many
constexpr int start_ms = 10000;      // for festival to load its voice
constexpr int reply_ms = 30000;      // for one piece

struct Known {
    const char* name;
    const char* description;
    int sample_rate;
};
// The voices offered, where festival finds them; one engine has one sample rate.
constexpr Known known[] = {
    {"cmu_us_slt_arctic_hts", "English (America), female, natural (slt, HTS)", 32000},
};

// The messages, each once, where lupdate finds them.
QString not_installed() {
    return QCoreApplication::translate("speech", "The festival speech engine is not installed.");
}
QString cannot_start() {
    return QCoreApplication::translate("speech", "The festival speech engine could not start.");
}
QString engine_stopped() {
    return QCoreApplication::translate("speech", "The festival speech engine stopped.");
}

// Beside the program (the build), in the installed program's libexec folder.
QString worker_path() {
    const QString own = QCoreApplication::applicationDirPath();
    const QStringList candidates{
        own + u'/' + worker_name,
        QDir::cleanPath(own + QStringLiteral("/../libexec/vocab-trainer/") + worker_name),
        QStringLiteral(VT_FESTIVAL_WORKER_INSTALLED),
        QStringLiteral(VT_FESTIVAL_WORKER_BUILT),
    };
    for (const QString& path : candidates)
        if (QFileInfo(path).isExecutable())
            return path;
    return {};
}

// The worker process and the one socket that carries requests and replies.
class Worker final {
public:
    ~Worker() { stop(); }

    // False once the process has ended, however it ended.
    bool running() {
        if (m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            stop();
        }
        return m_pid > 0;
    }

    Status start() {
        stop();
        const QString path = worker_path();
        if (path.isEmpty())
            return Status::failure(not_installed());
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            return Status::failure(cannot_start());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const QByteArray program = QFile::encodeName(path);
        char* argv[] = {const_cast<char*>(program.constData()), nullptr};
        pid_t pid = 0;
        const int spawned =
            ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            return Status::failure(cannot_start());
        }
        m_pid = pid;
        m_fd = fds[0];
        m_decoder = {};
        m_unread = 0;
        const std::optional<fp::Reply> ready = receive(start_ms);
        if (!ready || ready->kind != fp::Reply::Kind::ok) {
            // The worker's one complaint at start: festival's own files are missing.
            const QString why =
                ready && ready->kind == fp::Reply::Kind::error ? not_installed() : cannot_start();
            stop();
            return Status::failure(why);
        }
        return Status::success();
    }

    void stop() {
        if (m_fd >= 0)
            ::close(m_fd); // the worker ends at the end of its input
        m_fd = -1;
        if (m_pid <= 0)
            return;
        const auto until = Clock::now() + std::chrono::milliseconds(500);
        while (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
            if (Clock::now() > until) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_pid = -1;
    }

    bool send(const fp::Request& request) {
        const std::string bytes = fp::encode(request);
        size_t at = 0;
        while (m_fd >= 0 && at < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                stop();
                return false;
            }
            at += size_t(n);
        }
        if (m_fd < 0)
            return false;
        ++m_unread;
        return true;
    }

    // The reply to the oldest request not yet read; none when the worker died or took longer
    // than timeout_ms (then it is stopped).
    std::optional<fp::Reply> receive(int timeout_ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
        char buffer[65536];
        while (m_fd >= 0) {
            if (std::optional<fp::Reply> reply = m_decoder.next()) {
                m_unread = std::max(0, m_unread - 1);
                return reply;
            }
            if (m_decoder.failed())
                break;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{m_fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, int(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            m_decoder.feed(std::string_view(buffer, size_t(n)));
        }
        stop();
        return std::nullopt;
    }

    // Asks and waits; false when the worker said no (*error empty) or is gone.
    bool ask(const fp::Request& request, QString* error) {
        if (!skip_unread() || !send(request)) {
            *error = engine_stopped();
            return false;
        }
        const std::optional<fp::Reply> reply = receive(reply_ms);
        if (!reply) {
            *error = engine_stopped();
            return false;
        }
        if (reply->kind == fp::Reply::Kind::error) {
            error->clear();
            return false;
        }
        return true;
    }

    // The replies to requests whose answer nobody wants any more (a purged text's next piece).
    bool skip_unread() {
        while (m_unread > 0)
            if (!receive(reply_ms))
                return false;
        return running();
    }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    fp::ReplyDecoder m_decoder;
    int m_unread = 0;
};

// One byte per UTF-16 unit, so that the worker's tokens are found where they stand; what the
// English voice cannot read becomes a space.
char festival_char(char16_t u) {
    return english_byte(u, false);
}

struct Piece {
    qsizetype from = 0;
    qsizetype to = 0;
};

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// Sentences, a long one cut after a clause (or at max_words), a very long word in pieces.
std::vector<Piece> pieces_of(const QByteArray& bytes, const QString& text) {
    std::vector<Piece> pieces;
    for (const Sentence& s : split_sentences(text)) {
        qsizetype from = s.from, at = s.from;
        int words = 0;
        while (at < s.to) {
            while (at < s.to && blank(bytes[at]))
                ++at;
            if (at >= s.to)
                break;
            qsizetype end = at;
            while (end < s.to && !blank(bytes[end]))
                ++end;
            if (end - at > max_word_letters) {
                if (at > from)
                    pieces.push_back({from, at});
                for (qsizetype p = at; p < end; p += max_word_letters)
                    pieces.push_back({p, std::min(end, p + max_word_letters)});
                from = at = end;
                words = 0;
                continue;
            }
            ++words;
            const char last = bytes[end - 1];
            if (words >= max_words ||
                (words >= clause_words && (last == ',' || last == ';' || last == ':'))) {
                pieces.push_back({from, end});
                from = end;
                words = 0;
            }
            at = end;
        }
        if (from < s.to && words > 0)
            pieces.push_back({from, s.to});
    }
    return pieces;
}

class FestivalSynthesizer final : public Synthesizer {
public:
    Status open() override {
        if (const Status started = m_worker.start(); !started)
            return started;
        if (!m_worker.send({fp::Request::Kind::voices, {}, 1.0}))
            return Status::failure(engine_stopped());
        const std::optional<fp::Reply> found = m_worker.receive(reply_ms);
        m_voices.clear();
        m_tokens.clear();
        for (const Known& k : known)
            if (found && std::find(found->voices.begin(), found->voices.end(), k.name) !=
                             found->voices.end()) {
                m_voices.push_back(&k);
                m_tokens.emplace_back(QLatin1String(k.name), QLatin1String(k.description),
                                      engine_name);
            }
        if (m_voices.empty()) {
            m_worker.stop();
            return Status::failure(QCoreApplication::translate(
                "speech", "festival has none of the voices this program speaks installed."));
        }
        m_voice = m_voices.front();
        return Status::success();
    }

    std::vector<VoiceToken> voices() override { return m_tokens; }
    int sample_rate() const override { return m_voice ? m_voice->sample_rate : 32000; }

    Status select_voice(const QString& id) override {
        for (const Known* k : m_voices)
            if (id == QLatin1String(k->name)) {
                m_voice = k;
                return Status::success();
            }
        return Status::failure(
            QCoreApplication::translate("speech", "There is no voice \"%1\".").arg(id));
    }

    // HTS's own speech rate: 3^(rate/10), from a third of normal speed to three times.
    Status set_rate(int rate) override {
        m_speed = std::pow(3.0, std::clamp(rate, -10, 10) / 10.0);
        return Status::success();
    }

    Status synthesize(const QString& text, SynthesisSink& sink) override {
        QByteArray bytes(text.size(), ' ');
        for (qsizetype i = 0; i < text.size(); ++i)
            bytes[i] = festival_char(text.at(i).unicode());
        const std::vector<Piece> pieces = pieces_of(bytes, text);
        if (pieces.empty())
            return Status::success();
        if (const Status ready = prepare(); !ready)
            return ready;

        // 1-based code points of each UTF-16 position.
        std::vector<int> code_points(size_t(text.size()) + 1, 1);
        for (qsizetype i = 0, n = 1; i < text.size(); ++i) {
            code_points[size_t(i)] = int(n);
            if (!(text.at(i).isHighSurrogate() && i + 1 < text.size() &&
                  text.at(i + 1).isLowSurrogate()))
                ++n;
        }

        qint64 offset = 0;
        size_t asked = 0;
        auto ask_next = [&] {
            const Piece& p = pieces[asked++];
            return m_worker.send({fp::Request::Kind::say,
                                  std::string(bytes.constData() + p.from, size_t(p.to - p.from)),
                                  1.0});
        };
        if (!ask_next())
            return stopped();
        for (size_t i = 0; i < pieces.size(); ++i) {
            const std::optional<fp::Reply> reply = m_worker.receive(reply_ms);
            if (!reply)
                return stopped();
            // The next piece is made while this one is heard.
            if (asked < pieces.size() && !ask_next())
                return stopped();
            if (reply->kind == fp::Reply::Kind::error)
                return Status::failure(
                    QCoreApplication::translate("speech", "festival could not speak \"%1\".")
                        .arg(text.mid(pieces[i].from, pieces[i].to - pieces[i].from)));
            if (reply->kind != fp::Reply::Kind::audio)
                return stopped();
            if (reply->sample_rate != sample_rate())
                return Status::failure(
                    QCoreApplication::translate("speech",
                                                "The festival voice speaks at %1 Hz, not %2 Hz.")
                        .arg(reply->sample_rate)
                        .arg(sample_rate()));
            const std::vector<WordMark> marks =
                marks_of(*reply, bytes, pieces[i], code_points, offset);
            if (!deliver(reply->samples, marks, offset, sink))
                return Status::success(); // the unread reply is skipped before the next request
            offset += qint64(reply->samples.size());
        }
        return Status::success();
    }

private:
    // A live worker with the voice and speed of this text; one that has died since the last
    // text is replaced.
    Status prepare() {
        QString error;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!m_worker.running() || !m_worker.skip_unread()) {
                m_worker_voice = nullptr;
                if (const Status started = m_worker.start(); !started)
                    return started;
            }
            if (m_worker_voice != m_voice) {
                if (!m_worker.ask({fp::Request::Kind::voice, m_voice->name, 1.0}, &error)) {
                    if (m_worker.running())
                        return Status::failure(
                            QCoreApplication::translate("speech",
                                                        "festival could not load the voice \"%1\".")
                                .arg(QLatin1String(m_voice->name)));
                    continue;
                }
                m_worker_voice = m_voice;
                m_worker_speed = 0;
            }
            if (m_worker_speed != m_speed) {
                if (!m_worker.ask({fp::Request::Kind::speed, {}, m_speed}, &error)) {
                    if (m_worker.running())
                        return Status::failure(QCoreApplication::translate(
                            "speech", "The festival voice cannot change its speed."));
                    m_worker_voice = nullptr;
                    continue;
                }
                m_worker_speed = m_speed;
            }
            return Status::success();
        }
        return Status::failure(error);
    }

    Status stopped() {
        m_worker.stop();
        m_worker_voice = nullptr;
        return Status::failure(engine_stopped());
    }

    // Each token at its place in the text: found from where the one before ended.
    static std::vector<WordMark> marks_of(const fp::Reply& reply, const QByteArray& bytes,
                                          const Piece& piece, const std::vector<int>& code_points,
                                          qint64 offset) {
        std::vector<WordMark> marks;
        qsizetype cursor = piece.from;
        const QByteArrayView span(bytes.constData(), piece.to);
        for (const fp::Mark& m : reply.marks) {
            const QByteArrayView name(m.token.data(), qsizetype(m.token.size()));
            qsizetype at = name.isEmpty() ? -1 : span.indexOf(name, cursor);
            if (at < 0) {
                at = cursor;
                while (at < piece.to && blank(bytes[at]))
                    ++at;
                if (at >= piece.to)
                    continue;
            }
            cursor = at + std::max<qsizetype>(1, name.size());
            const qint64 sample = std::clamp<qint64>(m.sample, 0, qint64(reply.samples.size()));
            marks.push_back({offset + sample, code_points[size_t(at)]});
        }
        return marks;
    }

    static bool deliver(const std::vector<std::int16_t>& samples,
                        const std::vector<WordMark>& marks, qint64 offset, SynthesisSink& sink) {
        size_t next_mark = 0;
        const qint64 total = qint64(samples.size());
        for (qint64 at = 0; at < total || next_mark < marks.size(); at += chunk_samples) {
            const qint64 end = std::min(total, at + chunk_samples);
            const size_t first = next_mark;
            while (next_mark < marks.size() &&
                   (marks[next_mark].sample < offset + end || end == total))
                ++next_mark;
            const std::span<const qint16> chunk(samples.data() + at,
                                                size_t(std::max<qint64>(0, end - at)));
            const std::span<const WordMark> words(marks.data() + first, next_mark - first);
            if (!sink.audio(chunk, words))
                return false;
            if (end == total)
                break;
        }
        return true;
    }

    Worker m_worker;
    std::vector<const Known*> m_voices;
    std::vector<VoiceToken> m_tokens;
    const Known* m_voice = nullptr;
    const Known* m_worker_voice = nullptr;
    double m_speed = 1.0;
    double m_worker_speed = 0;
};

} // namespace

std::unique_ptr<Synthesizer> make_festival_synthesizer() {
    return std::make_unique<FestivalSynthesizer>();
}

} // namespace speech
