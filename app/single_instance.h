#pragma once
// One trainer per user: the first window listens on a local socket in the user's runtime
// folder; a later start hands its arguments to it (which comes to the front) and ends. A socket
// left by an instance that was killed is found dead and replaced.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QWidget;

// The hand-off's message: the arguments, and its decoder; nullopt for bytes that are not (yet)
// a whole message.
QByteArray encode_arguments(const QStringList& arguments);
std::optional<QStringList> decode_arguments(const QByteArray& bytes);

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // The socket's place in the user's runtime folder (XDG_RUNTIME_DIR), so that each user, and
    // each private runtime folder, has its own trainer.
    static QString default_socket_path();

    explicit SingleInstance(QString socket_path = default_socket_path(), QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Start { first, handed_off };
    // Hands the arguments to a running first instance, or becomes the first itself. Two starts
    // at once decide under a lock file; a dead socket is removed. Waits at most about 3 s.
    Start start(const QStringList& arguments);
    // No more hand-offs (the window is ending): a start from now on opens its own window.
    void stop_listening();
    bool listening() const;

    // The window that comes to the front when a later start hands off; it stops listening as
    // it closes.
    void watch_window(QWidget* window);

signals:
    void arguments_received(const QStringList& arguments);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool hand_off(const QStringList& arguments);
    bool listen();
    void take_connection();

    QString m_path;
    QLocalServer* m_server = nullptr;
    QWidget* m_window = nullptr;
};
