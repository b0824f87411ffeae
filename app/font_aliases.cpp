/*
 * Merges the alias rules embedded as a Qt resource into fontconfig's current configuration.
 */
#include "app/font_aliases.h"

#include <QFile>

#include <fontconfig/fontconfig.h>

bool load_font_aliases() {
    QFile file(QStringLiteral(":/fonts.conf"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray xml = file.readAll();
    if (!FcInit())
        return false;
    FcConfig* config = FcConfigGetCurrent();
    // No length is passed: the parser stops at QByteArray's terminating null.
    return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.constData()),
                                          FcTrue) == FcTrue;
}
