#pragma once
// A word's base forms by WordNet's morphology: an irregular form through the exception list of
// its part of speech ("went" -> go, "children" -> child), else the suffix rules ("studies" ->
// study, "boxes" -> box), each result kept only where a dictionary knows it. A phrase ("gave
// up") is taken word by word and kept where the whole is known.

#include "lookup/wordnet.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace lookup {

// Whether a form (lower case, words between single blanks) is a lemma of a part of speech.
using KnownForm = std::function<bool(PartOfSpeech, const QString&)>;
// The exception list's base forms for an irregular form, none for a regular one.
using IrregularForms = std::function<QStringList(PartOfSpeech, const QString&)>;

struct BaseForm {
    QString form;
    PartOfSpeech pos = PartOfSpeech::noun;
    bool operator==(const BaseForm&) const = default;
};

// The base forms of `word`, in the order of the parts of speech (noun, verb, adjective,
// adverb), each form once per part of speech; `word` itself is not among them.
std::vector<BaseForm> base_forms(const QString& word, const KnownForm& known,
                                 const IrregularForms& irregular);

// The word as the look-up searches it: trimmed, lower case, curly apostrophes straight, the
// punctuation around it dropped, blanks and "_" between words one blank.
QString normal_form(const QString& text);

// The word of `text` at `position` (a UTF-16 index; a position just after a word counts as in
// it): letters and digits, with apostrophes and hyphens between them ("don't", "well-known");
// empty where no word is.
QString word_at(QStringView text, qsizetype position);

} // namespace lookup
