#pragma once
// The program's own messages (boxes, progress texts) in the learner's language: Chinese, like
// the window's fixed captions, unless the locale asks for English, whose texts are the sources.
// The translation is built from resources/translations/ next to the program (translations/)
// and installed to share/vocab-trainer/translations.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QCoreApplication;

// True when the locale that sets the language of messages (LC_ALL, else LC_MESSAGES, else
// LANG, the first that is set) is an English one ("en", "en_GB.UTF-8").
bool english_locale(const QByteArray& lc_all, const QByteArray& lc_messages,
                    const QByteArray& lang);
bool english_locale(); // from the environment

// Where the translation is looked for: beside the program (the build) and in the data folder
// of an installed program.
QStringList translation_dirs(const QString& program_dir);

// Installs the Chinese translation from the first of `dirs` that holds it, unless the locale is
// English. False when it is wanted and not found; the messages are then English.
bool install_translation(QCoreApplication& app, const QStringList& dirs, bool english);
