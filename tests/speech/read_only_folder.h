#pragma once
// A folder that nothing may be written into, as the export tests need it. Its mode is made
// read-only; root ignores the mode, so while a Refusal is alive a root process acts as an
// unprivileged user (for all of its threads).

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

class ReadOnlyFolder final {
public:
    // Makes path (and lets the unprivileged user reach it through its parent).
    explicit ReadOnlyFolder(const QString& path) : m_path(path) {
        QDir().mkpath(path);
        const auto reach = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                           QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(QFileInfo(path).absolutePath(), reach);
        QFile::setPermissions(path, reach & ~QFile::WriteOwner);
    }
    ~ReadOnlyFolder() {
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    class Refusal final {
    public:
        Refusal() : m_was_root(geteuid() == 0) {
            if (m_was_root)
                m_ok = seteuid(nobody) == 0;
        }
        ~Refusal() {
            if (m_was_root && m_ok)
                (void)!seteuid(0);
        }
        Refusal(const Refusal&) = delete;
        Refusal& operator=(const Refusal&) = delete;
        bool ok() const { return !m_was_root || m_ok; }

    private:
        static constexpr uid_t nobody = 65534;
        bool m_was_root;
        bool m_ok = false;
    };

private:
    QString m_path;
};
