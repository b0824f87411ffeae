#pragma once
// The long text the export benchmarks speak: the GPL-3 licence text that Debian ships, repeated.

#include <QFile>
#include <QString>

#include <optional>

inline std::optional<QString> gpl_text(int copies) {
    QFile gpl(QStringLiteral("/usr/share/common-licenses/GPL-3"));
    if (!gpl.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(gpl.readAll()).repeated(copies);
}
