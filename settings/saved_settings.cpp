/*
 * Moves the user's settings between a QSettings store and a SavedSettings, whose fields are
 * optional: an empty one means that nothing usable was stored, or that there is nothing to change.
 * Reading checks each value by itself, so a damaged entry drops out alone and leaves the rest
 * usable. Merging and writing skip empty fields, so a partial set of changes can be laid over
 * older settings without erasing them. The book is the exception, as its two keys exclude each
 * other. A stored window position is only checked for plausibility on reading; onto_screens fits a
 * position to the screens present.
 */
#include "settings/saved_settings.h"

#include <QStandardPaths>

namespace settings {
namespace {

// The stored keys, named once.
namespace key {
// These strings are the file format: a value stored under a changed key would no longer be found
// and would read as absent.
const QString builtin_book = QStringLiteral("book/builtin");
const QString book_file = QStringLiteral("book/file");
const QString voice_a = QStringLiteral("speech/voice_a");
const QString voice_b = QStringLiteral("speech/voice_b");
const QString rate = QStringLiteral("speech/rate");
const QString volume = QStringLiteral("speech/volume");
const QString format = QStringLiteral("speech/format");
const QString mandarin = QStringLiteral("speech/mandarin");
const QString repeats = QStringLiteral("reader/repeats");
const QString repeat_pause = QStringLiteral("reader/repeat_pause");
const QString export_repeats = QStringLiteral("reader/export_repeats");
const QString quiz_mode = QStringLiteral("quiz/mode");
const QString quiz_view = QStringLiteral("quiz/view");
const QString show_yb = QStringLiteral("display/show_yb");
const QString pronounce_on = QStringLiteral("display/pronounce");
const QString daily_new_words = QStringLiteral("study/daily_new_words");
const QString hold_after_miss = QStringLiteral("study/hold_after_miss");
const QString transparency = QStringLiteral("window/transparency");
const QString on_top = QStringLiteral("window/on_top");
const QString x = QStringLiteral("window/x");
const QString y = QStringLiteral("window/y");
} // namespace key

// Far outside any desktop: a stored place beyond it is damage, not a place.
constexpr int max_coordinate = 1'000'000;

// An INI file gives an unquoted value with commas back as a string list, so the type check turns
// it away instead of taking part of it. An empty string counts as absent.
std::optional<QString> text(const QSettings& store, const QString& name) {
    const QVariant value = store.value(name);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    QString s = value.toString();
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

// Both bounds are included, and a value outside them is dropped, not clamped: with 0 to 50, " 20 "
// gives 20, while "51" and "12.5" give none.
std::optional<int> number(const QSettings& store, const QString& name, int lo, int hi) {
    const QVariant value = store.value(name);
    // A number set in this process is still an Int, but one read back from an INI file is a
    // String; both go through the same text conversion below.
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::Int)
        return std::nullopt;
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    if (!ok || n < lo || n > hi)
        return std::nullopt;
    return n;
}

// Takes a real bool, as set in this process, or the words an INI file holds for one. Other values,
// "1" included, give none, so the caller can tell a damaged flag from a false one.
std::optional<bool> flag(const QSettings& store, const QString& name) {
    const QVariant value = store.value(name);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString s = value.toString().trimmed();
    if (s == u"true")
        return true;
    if (s == u"false")
        return false;
    return std::nullopt;
}

// An empty value leaves the stored key as it is; it does not remove it.
template <typename T>
void put(QSettings& store, const QString& name, const std::optional<T>& value) {
    if (value)
        store.setValue(name, *value);
}

template <typename T> void take(std::optional<T>& mine, const std::optional<T>& newer) {
    if (newer)
        mine = newer;
}

} // namespace

void SavedSettings::merge(const SavedSettings& n) {
    // Both fields are copied, the empty one too: take() would keep the old built-in book beside a
    // newly chosen file.
    if (n.builtin_book || n.book_file) {
        // One current book: choosing one kind forgets the other.
        builtin_book = n.builtin_book;
        book_file = n.book_file;
    }
    take(voice_a, n.voice_a);
    take(voice_b, n.voice_b);
    take(rate, n.rate);
    take(volume, n.volume);
    take(format, n.format);
    take(mandarin, n.mandarin);
    take(repeats, n.repeats);
    take(repeat_pause, n.repeat_pause);
    take(export_repeats, n.export_repeats);
    take(quiz_mode, n.quiz_mode);
    take(quiz_view, n.quiz_view);
    take(show_yb, n.show_yb);
    take(pronounce_on, n.pronounce_on);
    take(transparency, n.transparency);
    take(on_top, n.on_top);
    take(position, n.position);
    take(daily_new_words, n.daily_new_words);
    take(hold_after_miss, n.hold_after_miss);
}

SavedSettings read_settings(const QSettings& store, const Limits& limits) {
    SavedSettings s;
    s.builtin_book = text(store, key::builtin_book);
    // The built-in book wins if both keys are stored, so at most one of the two fields is ever
    // filled here.
    if (!s.builtin_book)
        s.book_file = text(store, key::book_file);
    s.voice_a = text(store, key::voice_a);
    s.voice_b = text(store, key::voice_b);
    s.rate = number(store, key::rate, limits.min_rate, limits.max_rate);
    s.volume = number(store, key::volume, limits.min_volume, limits.max_volume);
    s.format = number(store, key::format, limits.min_format, limits.max_format);
    s.mandarin = flag(store, key::mandarin);
    s.repeats = number(store, key::repeats, 1, limits.max_repeats);
    s.repeat_pause = number(store, key::repeat_pause, 0, limits.max_repeat_pause);
    s.export_repeats = flag(store, key::export_repeats);
    s.quiz_mode = number(store, key::quiz_mode, 1, limits.quiz_modes);
    s.quiz_view = flag(store, key::quiz_view);
    s.show_yb = flag(store, key::show_yb);
    s.pronounce_on = flag(store, key::pronounce_on);
    s.transparency = number(store, key::transparency, 0, limits.transparency_modes);
    s.on_top = flag(store, key::on_top);
    const std::optional<int> x = number(store, key::x, -max_coordinate, max_coordinate);
    const std::optional<int> y = number(store, key::y, -max_coordinate, max_coordinate);
    // Half a position is useless, so one missing or damaged coordinate drops both.
    if (x && y)
        s.position = QPoint(*x, *y);
    s.daily_new_words = number(store, key::daily_new_words, 0, 50);
    // The range alone would let through numbers that are not on offer: 15 passes number() but is
    // reset here.
    if (s.daily_new_words && !QList<int>{0, 10, 20, 30, 50}.contains(*s.daily_new_words))
        s.daily_new_words.reset();
    s.hold_after_miss = flag(store, key::hold_after_miss);
    return s;
}

void write_settings(QSettings& store, const SavedSettings& s) {
    if (s.builtin_book) {
        store.setValue(key::builtin_book, *s.builtin_book);
        // The other key must go, as put() would leave it: a leftover built-in book would hide a
        // newly chosen file at the next read.
        store.remove(key::book_file);
    } else if (s.book_file) {
        store.setValue(key::book_file, *s.book_file);
        store.remove(key::builtin_book);
    }
    put(store, key::voice_a, s.voice_a);
    put(store, key::voice_b, s.voice_b);
    put(store, key::rate, s.rate);
    put(store, key::volume, s.volume);
    put(store, key::format, s.format);
    put(store, key::mandarin, s.mandarin);
    put(store, key::repeats, s.repeats);
    put(store, key::repeat_pause, s.repeat_pause);
    put(store, key::export_repeats, s.export_repeats);
    put(store, key::quiz_mode, s.quiz_mode);
    put(store, key::quiz_view, s.quiz_view);
    put(store, key::show_yb, s.show_yb);
    put(store, key::pronounce_on, s.pronounce_on);
    put(store, key::transparency, s.transparency);
    put(store, key::on_top, s.on_top);
    put(store, key::daily_new_words, s.daily_new_words);
    put(store, key::hold_after_miss, s.hold_after_miss);
    if (s.position) {
        store.setValue(key::x, s.position->x());
        store.setValue(key::y, s.position->y());
    }
}

QPoint onto_screens(QPoint pos, QSize size, const QList<QRect>& screens, const QRect& primary) {
    // Kept where the screens show all of it, also across two of them.
    const QRect window(pos, size);
    qint64 seen_area = 0;
    const QRect* most = nullptr;
    qint64 most_area = 0;
    QList<QRect> counted;
    for (const QRect& screen : screens) {
        // Counting it twice could pass a half-visible window as whole: two mirrored screens each
        // showing 50% would add up to 100%.
        if (counted.contains(screen)) // a mirrored screen shows nothing more
            continue;
        counted.append(screen);
        const QRect seen = screen.intersected(window);
        // Without an overlap the intersection is empty and the area 0. The product is taken in 64
        // bits so that it cannot overflow an int.
        const qint64 area = qint64(seen.width()) * seen.height();
        seen_area += area;
        // Strictly greater, so the first screen wins a tie, and `most` stays null when no screen
        // shows any of the window.
        if (area > most_area) {
            most_area = area;
            most = &screen;
        }
    }
    if (seen_area >= qint64(size.width()) * size.height())
        return pos;
    // Else wholly onto the screen that shows most of it, or the primary one; where it does not
    // fit, its top left corner shows.
    const QRect& onto = most ? *most : primary;
    // QRect's right() is left + width - 1, hence the + 1. On a screen from 0 to 1919, a window 800
    // wide may start at 1120 at most, so 1500 becomes 1120. A window 2000 wide would give -80; the
    // inner qMax lifts that to 0, which keeps qBound's upper limit from falling below its lower
    // one.
    const int x = qBound(onto.left(), pos.x(), qMax(onto.left(), onto.right() + 1 - size.width()));
    const int y = qBound(onto.top(), pos.y(), qMax(onto.top(), onto.bottom() + 1 - size.height()));
    return {x, y};
}

// The generic location is shared by all programs and has no program name in it, so the folder is
// spelled out here. This only builds the path and creates nothing.
QString default_settings_path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vocab-trainer/vocab-trainer.conf");
}

} // namespace settings
