/*
 * Carries the state of one run over to the next. The constructor loads the saved values, the apply
 * steps push them into the controls and controllers, and saved_book hands the book to the caller.
 * From watch() on, signals of the controls and moves of the window lead to changed(), which takes
 * a snapshot, compares it with the last one and gives the store only a difference. The apply steps
 * belong before watch(), since its first snapshot is what later ones are compared with.
 */
#include "app/session_memory.h"

#include "app/speech_panel.h"
#include "app/study_loop.h"
#include "app/view_modes.h"
#include "app/window_behaviour.h"
#include "study/quiz_modes.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>

namespace {

// The bounds handed to the load. apply_quiz_mode later uses the loaded mode as an index without a
// check of its own, so the mode count here has to match the option row.
settings::Limits limits() {
    settings::Limits l;
    l.quiz_modes = study::quiz_mode_count;
    l.transparency_modes = WindowBehaviour::transparency_modes;
    return l;
}

// Finds a row by the number stored with it, not by its caption or place, so a saved format
// survives a reordered list. The first match wins, and -1 means that no row carries the type.
int index_of_type(const ComboBox* formats, int type) {
    for (int i = 0; i < formats->ListCount(); ++i) {
        if (formats->ItemData(i) == type)
            return i;
    }
    return -1;
}

} // namespace

SessionMemory::SessionMemory(settings::SettingsStore& store, RememberedParts parts, bool forget,
                             QObject* parent)
    : QObject(parent), m_store(store), m_p(parts) {
    // The reset comes before the load, or the load would still bring back the old values.
    if (forget)
        m_store.reset();
    m_saved = m_store.load(limits(), &m_load_problem);
}

// A value that was not saved becomes an empty string. snapshot() fills at most one of the two, the
// built-in book before the file.
CurrentBook SessionMemory::saved_book() const {
    return {m_saved.builtin_book.value_or(QString()), m_saved.book_file.value_or(QString())};
}

void SessionMemory::apply_window() const {
    // The handler takes no wanted state, so it runs only where the saved state differs from the
    // present one. The toggles in apply_toggles follow the same rule.
    if (m_saved.on_top && *m_saved.on_top != m_p.toggles->on_top)
        m_p.window_behaviour->ontop_Click();
    if (m_saved.transparency && *m_saved.transparency != 0)
        m_p.window_behaviour->choose_transparency(*m_saved.transparency);
    // The saved place; apply_view brings it onto a screen once the window has its size.
    if (m_saved.position)
        m_p.c.form1->move(*m_saved.position);
}

// Uses the window's present size, so a change of view has to come first. Without a primary screen
// the position is used as given.
void SessionMemory::place_on_screen(QPoint pos) const {
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens.append(s->availableGeometry());
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        pos =
            settings::onto_screens(pos, m_p.c.form1->size(), screens, primary->availableGeometry());
    if (pos != m_p.c.form1->pos())
        m_p.c.form1->move(pos);
}

// From here eventFilter leaves moves alone until the next dragged signal sets the flag again.
void SessionMemory::stop_following_moves() {
    m_following_moves = false;
}

void SessionMemory::apply_speech() const {
    const SpeechPanelControls& c = m_p.c.speech;
    // A voice that is no longer installed keeps the default the scan chose. Selected as the
    // defaults are, not picked: the voices take their turns from the first word on.
    auto pick = [](ComboBox* list, const std::optional<QString>& name) {
        // Holds back the list's signals until the lambda returns. The sliders, boxes and spins
        // below are not silenced, so a value that changes them also runs their handlers.
        const QSignalBlocker quiet(list);
        if (name)
            list->setText(*name);
    };
    pick(c.VoiceCB1, m_saved.voice_a);
    pick(c.VoiceCB2, m_saved.voice_b);
    if (m_saved.rate)
        c.RateSldr->setValue(*m_saved.rate);
    if (m_saved.volume)
        c.VolumeSldr->setValue(*m_saved.volume);
    if (m_saved.mandarin)
        c.MandarinCK->setChecked(*m_saved.mandarin);
    if (m_saved.repeats)
        c.RepeatSpin->setValue(*m_saved.repeats);
    if (m_saved.repeat_pause)
        c.PauseSpin->setValue(*m_saved.repeat_pause);
    if (m_saved.export_repeats)
        c.ExportRepeatCK->setChecked(*m_saved.export_repeats);
    // The saved format is an item's type, not its row. A type the list lacks gives -1 and leaves
    // the default, and a row already selected is not set again.
    if (m_saved.format) {
        const int index = index_of_type(c.FormatCB, *m_saved.format);
        if (index >= 0 && index != c.FormatCB->ListIndex())
            c.FormatCB->setListIndex(index);
    }
}

void SessionMemory::apply_toggles() const {
    if (m_saved.show_yb && *m_saved.show_yb != m_p.toggles->show_yb)
        m_p.study_loop->dispyb_Click();
    if (m_saved.pronounce_on && *m_saved.pronounce_on != m_p.toggles->pronounce_on)
        m_p.speech_panel->voices().sound_on_Click();
    if (m_saved.hold_after_miss && *m_saved.hold_after_miss != m_p.toggles->hold_after_miss)
        m_p.study_loop->hold_miss_Click();
    // Unlike the other values this one is set even when nothing was saved, then to the default.
    m_p.book_menu->set_daily_new_words(
        m_saved.daily_new_words.value_or(BookMenu::default_daily_new));
}

void SessionMemory::apply_quiz_mode() const {
    // Modes count from 1 and the options from 0, so a saved 3 selects options[2]. Mode 1 is passed
    // over, which relies on start-up having selected it.
    if (m_saved.quiz_mode && *m_saved.quiz_mode != 1)
        m_p.c.quiz.options[std::size_t(*m_saved.quiz_mode - 1)]->setValue(true);
}

void SessionMemory::apply_view() const {
    // auto_mode is false in the quiz view, so the switch runs only from the other view. It goes
    // before the placing because it changes the window's size.
    if (m_saved.quiz_view && *m_saved.quiz_view && m_p.quiz->auto_mode)
        m_p.view_modes->win_mini_Click();
    // The saved place, or the default one, wholly on a screen in the view it opens in: at a
    // scale factor the screens are smaller in the window's pixels.
    place_on_screen(m_p.c.form1->pos());
}

// Reads the live controls and controllers, not m_saved. A list without a selection leaves its
// value unset.
settings::SavedSettings SessionMemory::snapshot() const {
    const SpeechPanelControls& c = m_p.c.speech;
    settings::SavedSettings s;
    const CurrentBook book = m_p.book_menu->current();
    if (!book.builtin.isEmpty())
        s.builtin_book = book.builtin;
    else if (!book.file.isEmpty())
        s.book_file = book.file;
    if (c.VoiceCB1->ListIndex() >= 0)
        s.voice_a = c.VoiceCB1->Text();
    if (c.VoiceCB2->ListIndex() >= 0)
        s.voice_b = c.VoiceCB2->Text();
    s.rate = c.RateSldr->value();
    s.volume = c.VolumeSldr->value();
    s.mandarin = c.MandarinCK->isChecked();
    s.repeats = c.RepeatSpin->value();
    s.repeat_pause = c.PauseSpin->value();
    s.export_repeats = c.ExportRepeatCK->isChecked();
    if (c.FormatCB->ListIndex() >= 0)
        s.format = c.FormatCB->ItemData(c.FormatCB->ListIndex());
    s.quiz_mode = study::selected_quiz_mode(m_p.c.quiz.selected()).option;
    s.quiz_view = !m_p.quiz->auto_mode;
    s.show_yb = m_p.toggles->show_yb;
    s.pronounce_on = m_p.toggles->pronounce_on;
    s.transparency = m_p.window_behaviour->transparency_mode();
    s.on_top = m_p.toggles->on_top;
    // A window that was never dragged and had no saved place stores no position, so the next run
    // opens at the default place again.
    if (m_chosen_place)
        s.position = *m_chosen_place;
    s.daily_new_words = m_p.book_menu->daily_new_words();
    s.hold_after_miss = m_p.toggles->hold_after_miss;
    return s;
}

void SessionMemory::watch() {
    // A second call would connect every signal twice.
    if (m_watching)
        return;
    m_watching = true;
    // Takes the place where the window really is, which apply_view may have shifted from the saved
    // one. It is set before the first snapshot, or the position would look like a change later.
    if (m_saved.position)
        m_chosen_place = m_p.c.form1->pos();
    m_last = snapshot();
    // Each control's own handler runs first (it was connected first), so the snapshot taken
    // here already holds the change.
    const RememberedControls& c = m_p.c;
    // Any use of a control ends a drag: a view that grows may then be moved by the window
    // system, and that move is not the learner's.
    connect(c.menu1, &QMenu::triggered, this, &SessionMemory::stop_following_moves);
    for (CommandButton* button : {c.setup, c.minikey})
        connect(button, &CommandButton::Click, this, &SessionMemory::stop_following_moves);
    for (Label* line : c.display.lines())
        connect(line, &Label::DblClick, this, &SessionMemory::stop_following_moves);
    // The search goes down into submenus as well, but it finds only the items that exist at this
    // moment.
    for (QAction* item : c.menu1->findChildren<QAction*>())
        connect(item, &QAction::triggered, this, &SessionMemory::changed);
    for (ComboBox* list : {c.speech.VoiceCB1, c.speech.VoiceCB2, c.speech.FormatCB})
        connect(list, &ComboBox::Click, this, &SessionMemory::changed);
    for (QSlider* slider : {c.speech.RateSldr, c.speech.VolumeSldr})
        connect(slider, &QSlider::valueChanged, this, &SessionMemory::changed);
    for (QCheckBox* box : {c.speech.MandarinCK, c.speech.ExportRepeatCK})
        connect(box, &QCheckBox::toggled, this, &SessionMemory::changed);
    for (QSpinBox* spin : {c.speech.RepeatSpin, c.speech.PauseSpin})
        connect(spin, &QSpinBox::valueChanged, this, &SessionMemory::changed);
    for (OptionButton* option : c.quiz.options)
        connect(option, &OptionButton::Click, this, &SessionMemory::changed);
    for (Label* line : c.display.lines())
        connect(line, &Label::DblClick, this, &SessionMemory::changed);
    for (CommandButton* button : {c.setup, c.minikey})
        connect(button, &CommandButton::Click, this, &SessionMemory::changed);
    connect(m_p.book_menu, &BookMenu::book_changed, this, &SessionMemory::changed);
    // The signal turns on the following of moves. The Move events that come after it update the
    // place through eventFilter until a control is used.
    connect(m_p.window_behaviour, &WindowBehaviour::dragged, this, [this] {
        m_following_moves = true;
        m_chosen_place = m_p.c.form1->pos();
        changed();
    });
    c.form1->installEventFilter(this);
}

// Only watches: the event is passed on to the base class, so the window still gets its move.
bool SessionMemory::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_p.c.form1 && event->type() == QEvent::Move && m_following_moves) {
        m_chosen_place = m_p.c.form1->pos();
        changed();
    }
    return QObject::eventFilter(watched, event);
}

// Many signals end here without altering anything that is kept. The comparison spares the store
// those, and m_last moves on only with a real difference.
void SessionMemory::changed() {
    const settings::SavedSettings now = snapshot();
    if (now == m_last)
        return;
    m_last = now;
    m_store.change(now);
}

void SessionMemory::save_now() {
    // Before watch() the controls may not show the saved values yet, and a snapshot would
    // overwrite them with defaults. In that case only what the store already holds is flushed.
    if (m_watching) {
        m_last = snapshot();
        m_store.change(m_last);
    }
    // A settings folder that cannot be written has been told of once; the run ends anyway.
    (void)m_store.flush();
}
