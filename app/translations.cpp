/*
 * Picks the language of the program's messages: a locale check tells whether the English sources
 * suffice, and otherwise up to two Chinese translators are loaded and installed on the
 * application. The program's folder yields the search list that the installer walks in order. Only
 * the program's own translation decides the result.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

bool english_locale(const QByteArray& lc_all, const QByteArray& lc_messages,
                    const QByteArray& lang) {
    const QByteArray& locale = !lc_all.isEmpty()        ? lc_all
                               : !lc_messages.isEmpty() ? lc_messages
                                                        : lang;
    // The language code must end there, so a longer code that merely begins with "en" does not
    // match. With all three variables empty this is false, and Chinese is wanted.
    return locale == "en" || locale.startsWith("en_") || locale.startsWith("en.") ||
           locale.startsWith("en@");
}

bool english_locale() {
    return english_locale(qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG"));
}

QStringList translation_dirs(const QString& program_dir) {
    const QDir dir(program_dir);
    return {dir.filePath(QStringLiteral("translations")),
            QDir::cleanPath(dir.filePath(QStringLiteral("../share/vocab-trainer/translations")))};
}

bool install_translation(QCoreApplication& app, const QStringList& dirs, bool english) {
    if (english)
        return true;
    // The toolkit's own texts (the boxes' buttons, the file dialogs) too, where Debian's Qt
    // translations are installed.
    auto* toolkit = new QTranslator(&app);
    if (toolkit->load(QStringLiteral("qtbase_zh_CN"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(toolkit);
    else
        delete toolkit;
    auto* translator = new QTranslator(&app);
    for (const QString& dir : dirs) {
        if (translator->load(QStringLiteral("vocab-trainer_zh_CN"), dir)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    // The toolkit's translator, if loaded, stays installed even then.
    delete translator;
    return false;
}
