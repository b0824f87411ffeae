#pragma once
// The settings file of a run: read once at start-up, written a moment after each change and at
// exit, so a crash or a kill loses at most the last second.

#include "settings/saved_settings.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace settings {

class SettingsStore final : public QObject {
    Q_OBJECT
public:
    static constexpr int write_delay_ms = 500;

    explicit SettingsStore(QString path, QObject* parent = nullptr);
    ~SettingsStore() override; // writes what is pending

    const QString& path() const { return m_path; }
    SavedSettings load(const Limits& limits = {}) const;
    // Forgets every saved value (the file is emptied on the next write).
    void reset();

    // Takes the values that are set; they are written after write_delay_ms of quiet.
    void change(const SavedSettings& values);
    // Writes what is pending now; false when the file cannot be written.
    bool flush();

signals:
    // The file cannot be written; raised once a run, however often writing fails.
    void failed(const QString& message);

private:
    QString m_path;
    SavedSettings m_pending;
    bool m_dirty = false;
    bool m_clear = false;
    bool m_told = false;
    QTimer m_timer;
};

} // namespace settings
