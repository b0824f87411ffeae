#include "study/question_builders.h"

#include "study/dictation.h"

#include <algorithm>

namespace study {
namespace {

enum class Choices { random_words, following_block, none };
enum class Answers { chinese, english, typed };

struct ModeRules {
    Choices choices;
    Answers answers;
    bool always_spoken;
};

Question too_few_words() {
    Question q;
    q.display.cn = too_few_words_notice;
    return q;
}

QString log_line_for(const QString& headword) {
    return headword + QStringLiteral(";\r\n");
}

Question nothing_typeable() {
    Question q;
    q.nothing_typeable = true;
    return q;
}

// The numbers of the book's words that dictation may ask.
std::vector<qint16> typeable_words(const WordBook& book) {
    std::vector<qint16> words;
    for (qint16 w = 0; w < book.word_total; ++w)
        if (typeable(entry(book.en_list, w)))
            words.push_back(w);
    return words;
}

// A dictation question: the meaning shown, the word spoken, nothing on the buttons.
Question typed_question(const Records& r, RandomSource& random) {
    const WordBook& book = r.book;
    if (book.word_total < 1)
        return too_few_words();
    const std::vector<qint16> words = typeable_words(book);
    if (words.empty())
        return nothing_typeable();
    Question q;
    q.asked = true;
    q.typed = true;
    // A draw over the whole book, as the other modes draw (a placed first draw asks its
    // word); one that falls on a word that cannot be typed draws again among those that can.
    random.reseed();
    qint16 w = draw_index(book.word_total, random.next());
    if (!typeable(entry(book.en_list, w)))
        w = words[std::size_t(draw_index(qint16(words.size()), random.next()))];
    r.quiz.cur_word = w;
    q.display.cn = entry(book.cn_list, w);
    q.spoken = entry(book.en_list, w);
    q.log_line = log_line_for(entry(book.en_list, w));
    q.cur_word = r.quiz.cur_word;
    q.slot_order = r.quiz.slot_order;
    return q;
}

void fill_random_choices(qint16 word_total, QuizState& quiz, RandomSource& random) {
    quiz.slot_order[0] = quiz.cur_word;
    for (std::size_t slot = 1; slot < answer_count; ++slot) {
        qint16 w = draw_index(word_total, random.next());
        while (w == quiz.cur_word)
            w = draw_index(word_total, random.next());
        quiz.slot_order[slot] = w;
    }
}

void fill_following_block(qint16 word_total, QuizState& quiz) {
    // Near the end of the book the block wraps to its start, so all four are words of it.
    for (std::size_t slot = 0; slot < answer_count; ++slot)
        quiz.slot_order[slot] =
            static_cast<qint16>((quiz.cur_word + static_cast<int>(slot)) % word_total);
}

// Two captions a learner cannot tell apart: the same text, or for headwords the same word in
// another case ("China", "china"), which no ear tells apart either.
bool same_choice(const QString& a, const QString& b, bool english) {
    return english ? a.compare(b, Qt::CaseInsensitive) == 0 : a == b;
}

// A choice that repeats the right one or an earlier one gives way to another word's caption:
// the book's own first, then the spare book's. The search starts at the asked word, so one
// question gets the same replacements every time.
void make_choices_distinct(const Records& r, std::array<QString, answer_count>& answers,
                           std::size_t right, bool english) {
    auto repeated = [&](std::size_t i) {
        for (std::size_t j = 0; j < answers.size(); ++j) {
            if (j != i && (j == right || j < i) && same_choice(answers[j], answers[i], english))
                return true;
        }
        return false;
    };
    auto any_repeated = [&] {
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if (i != right && repeated(i))
                return true;
        }
        return false;
    };
    auto replace_from = [&](const WordBook& book) {
        const std::vector<QString>& pool = english ? book.en_list : book.cn_list;
        const int total = book.word_total;
        int next = total > 0 ? (r.quiz.cur_word * 37 + 1) % total : 0;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if (i == right || !repeated(i))
                continue;
            for (int tries = 0; tries < total; ++tries) {
                const QString& candidate = pool[std::size_t(next)];
                next = (next + 1) % total;
                const bool taken =
                    std::any_of(answers.begin(), answers.end(), [&](const QString& a) {
                        return same_choice(a, candidate, english);
                    });
                if (!candidate.isEmpty() && !taken) {
                    answers[i] = candidate;
                    break;
                }
            }
        }
    };
    if (!any_repeated())
        return;
    replace_from(r.book);
    if (r.spare && any_repeated())
        replace_from(*r.spare);
}

Question build(const Records& r, RandomSource& random, const ModeRules& rules) {
    if (rules.answers == Answers::typed)
        return typed_question(r, random);
    const WordBook& book = r.book;
    const DisplayToggles& toggles = r.toggles;
    QuizState& quiz = r.quiz;
    const qint16 needed =
        rules.choices == Choices::random_words ? min_words_random_choices : min_words_block_choices;
    if (book.word_total < needed)
        return too_few_words();

    Question q;
    q.asked = true;
    random.reseed();
    quiz.cur_word = draw_index(book.word_total, random.next());
    const int w = quiz.cur_word;

    // Prompt. Mode 1 shows the word, mode 2 its meaning, the listening modes nothing.
    if (rules.always_spoken) {
        // all three lines stay empty
    } else if (rules.answers == Answers::chinese) {
        q.display.yb = toggles.show_yb ? entry(book.yb_list, w) : QString();
        q.display.en = entry(book.en_list, w);
    } else {
        q.display.cn = entry(book.cn_list, w);
    }

    // The block of following words needs no draws, so it is formed before the speech; the
    // random choices are drawn after the log line.
    if (rules.choices == Choices::following_block)
        fill_following_block(book.word_total, quiz);
    if (rules.always_spoken || toggles.pronounce_on)
        q.spoken = entry(book.en_list, w);
    q.log_line = log_line_for(entry(book.en_list, w));
    if (rules.choices == Choices::random_words)
        fill_random_choices(book.word_total, quiz, random);

    q.k = static_cast<quint8>(double(answer_count) * static_cast<double>(random.next()));
    rotate_slots(quiz.slot_order, q.k);

    const std::vector<QString>& shown =
        rules.answers == Answers::chinese ? book.cn_list : book.en_list;
    for (std::size_t slot = 0; slot < answer_count; ++slot)
        q.answers[slot] = entry(shown, quiz.slot_order[slot]);
    make_choices_distinct(r, q.answers, answer_count - 1 - q.k, rules.answers == Answers::english);

    q.cur_word = quiz.cur_word;
    q.slot_order = quiz.slot_order;
    return q;
}

} // namespace

void rotate_slots(std::array<qint16, answer_count>& slot_order, quint8 k) {
    for (int step = 0; step <= k; ++step)
        std::rotate(slot_order.begin(), slot_order.begin() + 1, slot_order.end());
}

Question DC_Test1(const Records& r, RandomSource& random) {
    return build(r, random, {Choices::random_words, Answers::chinese, false});
}

Question DC_Test2(const Records& r, RandomSource& random) {
    return build(r, random, {Choices::following_block, Answers::english, false});
}

Question DC_Test3(const Records& r, RandomSource& random) {
    return build(r, random, {Choices::following_block, Answers::english, true});
}

Question DC_Test4(const Records& r, RandomSource& random) {
    return build(r, random, {Choices::random_words, Answers::chinese, true});
}

Question DC_Test5(const Records& r, RandomSource& random) {
    return build(r, random, {Choices::none, Answers::typed, true});
}

} // namespace study
