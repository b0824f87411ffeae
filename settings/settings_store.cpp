#include "settings/settings_store.h"

#include <QDir>

namespace settings {

SettingsStore::SettingsStore(QString path, QObject* parent)
    : QObject(parent), m_path(std::move(path)) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(write_delay_ms);
    connect(&m_timer, &QTimer::timeout, this, [this] { (void)flush(); });
}

SettingsStore::~SettingsStore() {
    (void)flush();
}

SavedSettings SettingsStore::load(const Limits& limits) const {
    if (m_clear)
        return {};
    const QSettings store(m_path, QSettings::IniFormat);
    return read_settings(store, limits);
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

bool SettingsStore::flush() {
    m_timer.stop();
    if (!m_dirty)
        return true;
    QSettings store(m_path, QSettings::IniFormat);
    if (m_clear)
        store.clear();
    write_settings(store, m_pending);
    store.sync();
    if (store.status() == QSettings::AccessError) {
        if (!m_told) {
            m_told = true;
            emit failed(tr("The settings cannot be saved to %1; this run's choices "
                           "will not be remembered.")
                            .arg(QDir::toNativeSeparators(m_path)));
        }
        return false;
    }
    m_clear = false;
    m_dirty = false;
    return true;
}

} // namespace settings
