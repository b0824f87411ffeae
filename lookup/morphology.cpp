#include "lookup/morphology.h"

#include <QRegularExpression>

#include <span>

namespace lookup {
namespace {

struct Rule {
    const char16_t* ending;
    const char16_t* replacement;
};

// WordNet's detachment rules, in its order.
constexpr Rule noun_rules[] = {{u"s", u""},      {u"ses", u"s"},   {u"xes", u"x"},
                               {u"zes", u"z"},   {u"ches", u"ch"}, {u"shes", u"sh"},
                               {u"men", u"man"}, {u"ies", u"y"}};
constexpr Rule verb_rules[] = {{u"s", u""},   {u"ies", u"y"}, {u"es", u"e"},  {u"es", u""},
                               {u"ed", u"e"}, {u"ed", u""},   {u"ing", u"e"}, {u"ing", u""}};
constexpr Rule adjective_rules[] = {{u"er", u""}, {u"est", u""}, {u"er", u"e"}, {u"est", u"e"}};

std::span<const Rule> rules_of(PartOfSpeech pos) {
    switch (pos) {
    case PartOfSpeech::noun:
        return noun_rules;
    case PartOfSpeech::verb:
        return verb_rules;
    case PartOfSpeech::adjective:
        return adjective_rules;
    case PartOfSpeech::adverb:
        return {};
    }
    return {};
}

void add_once(QStringList& forms, const QString& form) {
    if (!form.isEmpty() && !forms.contains(form))
        forms << form;
}

// The base forms of one word (no blanks) in one part of speech, unchecked where `checked` is
// false (a word of a phrase is checked as part of the whole).
QStringList single_word_bases(const QString& word, PartOfSpeech pos, const KnownForm& known,
                              const IrregularForms& irregular, bool checked) {
    QStringList forms;
    // An irregular form has its bases listed; the rules would only find wrong ones ("better"
    // is not "bett" + "er").
    for (const QString& base : irregular(pos, word))
        add_once(forms, base);
    if (!forms.isEmpty())
        return forms;
    // A noun ending in "ss" is its own singular ("glass", not "glas").
    if (pos == PartOfSpeech::noun && word.endsWith(u"ss"))
        return forms;
    for (const Rule& rule : rules_of(pos)) {
        const QStringView ending(rule.ending);
        if (word.size() <= ending.size() || !word.endsWith(ending))
            continue;
        const QString base = word.chopped(ending.size()) + QString::fromUtf16(rule.replacement);
        if (!checked || known(pos, base))
            add_once(forms, base);
    }
    return forms;
}

} // namespace

QString normal_form(const QString& text) {
    QString word = text.trimmed().toLower();
    word.replace(u'\u2019', u'\'').replace(u'\u2018', u'\'').replace(u'_', u' ');
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    word.replace(blanks, QStringLiteral(" "));
    // Punctuation around the word is the sentence's, not the word's ("go," or "(went)").
    auto is_edge = [](QChar c) { return !c.isLetterOrNumber(); };
    while (!word.isEmpty() && is_edge(word.front()))
        word.remove(0, 1);
    while (!word.isEmpty() && is_edge(word.back()))
        word.chop(1);
    return word;
}

QString word_at(QStringView text, qsizetype position) {
    auto letter = [&](qsizetype i) {
        return i >= 0 && i < text.size() && text[i].isLetterOrNumber();
    };
    auto joiner = [&](qsizetype i) {
        return i >= 0 && i < text.size() &&
               (text[i] == u'\'' || text[i] == u'\u2019' || text[i] == u'-') && letter(i - 1) &&
               letter(i + 1);
    };
    auto inside = [&](qsizetype i) { return letter(i) || joiner(i); };
    if (position < 0 || position > text.size())
        return {};
    qsizetype at = position;
    if (!inside(at) && inside(at - 1))
        --at;
    if (!inside(at))
        return {};
    qsizetype from = at;
    while (inside(from - 1))
        --from;
    qsizetype to = at + 1;
    while (inside(to))
        ++to;
    return text.sliced(from, to - from).toString();
}

std::vector<BaseForm> base_forms(const QString& word, const KnownForm& known,
                                 const IrregularForms& irregular) {
    std::vector<BaseForm> out;
    if (word.isEmpty())
        return out;
    const QStringList parts = word.split(u' ');
    for (PartOfSpeech pos : all_parts_of_speech) {
        QStringList forms;
        if (parts.size() == 1) {
            forms = single_word_bases(word, pos, known, irregular, true);
        } else {
            // The whole phrase may be listed ("went deep"); else each word as itself or one of
            // its bases, kept where the phrase so made is known ("gave up" -> give up).
            for (const QString& base : irregular(pos, word))
                add_once(forms, base);
            if (forms.isEmpty()) {
                QStringList made{QString()};
                for (const QString& part : parts) {
                    QStringList choices{part};
                    choices += single_word_bases(part, pos, known, irregular, false);
                    QStringList longer;
                    for (const QString& start : made) {
                        for (const QString& choice : choices)
                            longer << (start.isEmpty() ? choice : start + u' ' + choice);
                    }
                    made = longer.mid(0, 64); // a long phrase is not worth every mix
                }
                for (const QString& phrase : made) {
                    if (phrase != word && known(pos, phrase))
                        add_once(forms, phrase);
                }
            }
        }
        for (const QString& form : forms) {
            if (form != word)
                out.push_back({form, pos});
        }
    }
    return out;
}

} // namespace lookup
