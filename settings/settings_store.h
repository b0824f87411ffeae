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
    // The saved values. A path that is not a regular file (a folder, a FIFO, a device) is not
    // opened, and a file that does not read as settings is moved aside as PATH.damaged; both
    // give the defaults, and `problem` says what happened in plain words.
    SavedSettings load(const Limits& limits = {}, QString* problem = nullptr);
    // Forgets every saved value (the file is emptied on the next write).
    void reset();

    // Takes the values that are set; they are written after write_delay_ms of quiet.
    void change(const SavedSettings& values);
    // Writes what is pending now; false when the file cannot be written.
    bool flush();

    // What the last run could not say as it ended (its settings could not be saved), kept for
    // this run; taking it forgets it.
    QString take_note();
    // Keeps `message` for the next run.
    void note_for_next_run(const QString& message) const;

signals:
    // The file cannot be written; raised once a run, however often writing fails.
    void failed(const QString& message);

private:
    bool cannot_save(); // false, after telling the learner once
    QString m_path;
    SavedSettings m_pending;
    bool m_dirty = false;
    bool m_clear = false;
    bool m_told = false;
    bool m_not_a_file = false; // the path is not a regular file: it is never written
    QTimer m_timer;
};

} // namespace settings
