#include "settings/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <unistd.h>

namespace settings {
namespace {

const QString note_suffix = QStringLiteral(".unsaved");
constexpr qint64 max_note_bytes = 4096;
// Far more than any settings file this program writes; a larger file is not its.
constexpr qint64 max_settings_bytes = 1 << 20;

// Whether the file reads as settings: UTF-8 text without NUL bytes holding a group line or a
// key=value line. Garbage would otherwise be read as odd keys and written back.
bool looks_like_settings(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // not this check's business: the store reads what it can
    if (file.size() > max_settings_bytes)
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return false;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // A bad line among good ones only falls back alone; a file without a single setting is
    // not a settings file.
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if ((line.startsWith(u'[') && line.endsWith(u']')) || line.indexOf(u'=') > 0)
            return true;
    }
    return text.trimmed().isEmpty();
}

} // namespace

SettingsStore::SettingsStore(QString path, QObject* parent)
    : QObject(parent), m_path(std::move(path)) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(write_delay_ms);
    connect(&m_timer, &QTimer::timeout, this, [this] { (void)flush(); });
}

SettingsStore::~SettingsStore() {
    (void)flush();
}

SavedSettings SettingsStore::load(const Limits& limits, QString* problem) {
    auto tell = [&](const QString& message) {
        if (problem)
            *problem = message;
    };
    const QFileInfo info(m_path);
    if (info.exists() && !info.isFile()) {
        // A FIFO would block the reading at start-up, and writing would replace it.
        m_not_a_file = true;
        m_told = true; // said here, not again when writing fails
        tell(tr("The settings file %1 is not a regular file, so it is not read and this run's "
                "choices will not be remembered; the defaults are used.")
                 .arg(QDir::toNativeSeparators(m_path)));
        return {};
    }
    if (m_clear || !info.exists())
        return {};
    if (!looks_like_settings(m_path)) {
        const QString aside = m_path + QStringLiteral(".damaged");
        QFile::remove(aside);
        if (QFile::rename(m_path, aside)) {
            tell(tr("The settings file %1 was damaged; it was moved to %2 and the defaults are "
                    "used.")
                     .arg(QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(aside)));
        } else {
            tell(tr("The settings file %1 is damaged and could not be moved aside; the defaults "
                    "are used.")
                     .arg(QDir::toNativeSeparators(m_path)));
        }
        return {};
    }
    const QSettings store(m_path, QSettings::IniFormat);
    return read_settings(store, limits);
}

QString SettingsStore::take_note() {
    const QString path = m_path + note_suffix;
    QFile note(path);
    if (!note.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(note.read(max_note_bytes)).trimmed();
    note.close();
    QFile::remove(path);
    return text;
}

void SettingsStore::note_for_next_run(const QString& message) const {
    // A folder that takes nothing keeps no note either, nor a part of one.
    QSaveFile note(m_path + note_suffix);
    if (!note.open(QIODevice::WriteOnly))
        return;
    const QByteArray bytes = message.toUtf8();
    if (note.write(bytes) != bytes.size() || !note.flush() || ::fsync(note.handle()) != 0) {
        note.cancelWriting();
        return;
    }
    (void)note.commit();
}

void SettingsStore::reset() {
    m_clear = true;
    m_pending = {};
    m_dirty = true;
    m_timer.start();
}

void SettingsStore::change(const SavedSettings& values) {
    m_pending.merge(values);
    m_dirty = true;
    m_timer.start();
}

// Told once a run: the learner can do nothing more about it the second time.
bool SettingsStore::cannot_save() {
    if (!m_told) {
        m_told = true;
        emit failed(tr("The settings cannot be saved to %1; this run's choices "
                       "will not be remembered.")
                        .arg(QDir::toNativeSeparators(m_path)));
    }
    return false;
}

bool SettingsStore::flush() {
    m_timer.stop();
    if (!m_dirty)
        return true;
    if (m_not_a_file || (QFileInfo::exists(m_path) && !QFileInfo(m_path).isFile())) {
        m_not_a_file = true;
        return cannot_save();
    }
    QSettings store(m_path, QSettings::IniFormat);
    if (m_clear)
        store.clear();
    write_settings(store, m_pending);
    store.sync();
    if (store.status() == QSettings::AccessError)
        return cannot_save();
    m_clear = false;
    m_dirty = false;
    return true;
}

} // namespace settings
