#include "study/question_builders.h"

namespace study {
namespace {

enum class Choices { random_words, following_block };
enum class Answers { chinese, english };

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

void fill_random_choices(FormState& state, RandomSource& random) {
    state.slot_order[0] = state.cur_word;
    for (std::size_t slot = 1; slot < 4; ++slot) {
        qint16 w = draw_index(state.word_total, random.next());
        while (w == state.cur_word)
            w = draw_index(state.word_total, random.next());
        state.slot_order[slot] = w;
    }
}

void fill_following_block(FormState& state) {
    // Near the end of the book the block wraps to its start, so all four are words of it.
    for (std::size_t slot = 0; slot < 4; ++slot)
        state.slot_order[slot] =
            static_cast<qint16>((state.cur_word + static_cast<int>(slot)) % state.word_total);
}

Question build(FormState& state, RandomSource& random, const ModeRules& rules) {
    const qint16 needed =
        rules.choices == Choices::random_words ? min_words_random_choices : min_words_block_choices;
    if (state.word_total < needed)
        return too_few_words();

    Question q;
    q.asked = true;
    random.reseed();
    state.cur_word = draw_index(state.word_total, random.next());
    const int w = state.cur_word;

    // Prompt. Mode 1 shows the word, mode 2 its meaning, the listening modes nothing.
    if (rules.always_spoken) {
        // all three lines stay empty
    } else if (rules.answers == Answers::chinese) {
        q.display.yb = state.show_yb ? entry(state.yb_list, w) : QString();
        q.display.en = entry(state.en_list, w);
    } else {
        q.display.cn = entry(state.cn_list, w);
    }

    // The block of following words needs no draws, so it is formed before the speech; the
    // random choices are drawn after the log line.
    if (rules.choices == Choices::following_block)
        fill_following_block(state);
    if (rules.always_spoken || state.pronounce_on)
        q.spoken = entry(state.en_list, w);
    q.log_line = log_line_for(entry(state.en_list, w));
    if (rules.choices == Choices::random_words)
        fill_random_choices(state, random);

    q.k = static_cast<quint8>(4.0 * static_cast<double>(random.next()));
    rotate_slots(state, q.k);

    const std::vector<QString>& shown =
        rules.answers == Answers::chinese ? state.cn_list : state.en_list;
    for (std::size_t slot = 0; slot < 4; ++slot)
        q.answers[slot] = entry(shown, state.slot_order[slot]);

    q.cur_word = state.cur_word;
    q.slot_order = state.slot_order;
    return q;
}

} // namespace

void rotate_slots(FormState& state, quint8 k) {
    for (state.loop_i = 0; state.loop_i <= k; ++state.loop_i) {
        state.slot_temp = state.slot_order[0];
        state.slot_order[0] = state.slot_order[1];
        state.slot_order[1] = state.slot_order[2];
        state.slot_order[2] = state.slot_order[3];
        state.slot_order[3] = state.slot_temp;
    }
}

Question DC_Test1(FormState& state, RandomSource& random) {
    return build(state, random, {Choices::random_words, Answers::chinese, false});
}

Question DC_Test2(FormState& state, RandomSource& random) {
    return build(state, random, {Choices::following_block, Answers::english, false});
}

Question DC_Test3(FormState& state, RandomSource& random) {
    return build(state, random, {Choices::following_block, Answers::english, true});
}

Question DC_Test4(FormState& state, RandomSource& random) {
    return build(state, random, {Choices::random_words, Answers::chinese, true});
}

} // namespace study
