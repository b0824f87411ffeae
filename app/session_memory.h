#pragma once
// What a run leaves for the next: the book, the voices, rate, volume and export format, the quiz
// mode and view, the display toggles, the transparency, on top and the window's place. Start-up
// applies each saved value right after the step that sets its default, through the same
// handlers a learner's choice runs; from then on every change is written a moment later and at
// exit. A first run, or an empty file, leaves the start-up state exactly as it is.

#include "app/book_menu.h"
#include "app/controls.h"
#include "settings/settings_store.h"
#include "state/display_toggles.h"
#include "state/quiz_state.h"

#include <QObject>
#include <QPoint>

#include <optional>

class SpeechPanel;
class StudyLoop;
class ViewModes;
class WindowBehaviour;

// The controls whose state is kept, or whose use may change it.
struct RememberedControls {
    QWidget* form1 = nullptr;   // its place
    SpeechPanelControls speech; // the voices, rate, volume and export format
    QuizRow quiz;               // the mode row
    DisplayStrip display;       // double-clicks switch the view
    CommandButton* setup = nullptr;
    CommandButton* minikey = nullptr;
    QMenu* menu1 = nullptr; // every item may change what is kept
};

// The parts whose state is kept; the window hands them over. Saved values are applied through
// the controllers' own handlers, as a learner's choice would be.
struct RememberedParts {
    RememberedControls c;
    const QuizState* quiz = nullptr;
    const DisplayToggles* toggles = nullptr;
    BookMenu* book_menu = nullptr;
    SpeechPanel* speech_panel = nullptr;
    StudyLoop* study_loop = nullptr;
    ViewModes* view_modes = nullptr;
    WindowBehaviour* window_behaviour = nullptr;
};

class SessionMemory final : public QObject {
    Q_OBJECT
public:
    // Reads the store now; with `forget`, starts from the defaults and empties the file.
    SessionMemory(settings::SettingsStore& store, RememberedParts parts, bool forget,
                  QObject* parent = nullptr);

    const settings::SavedSettings& saved() const { return m_saved; }
    // Why the saved values could not be taken (empty when they could, or on a first run).
    const QString& load_problem() const { return m_load_problem; }
    CurrentBook saved_book() const;

    // Start-up steps, each after the step of Load that sets the defaults it replaces.
    void apply_window() const;  // on top, transparency, the saved place
    void apply_speech() const;  // voices, rate, volume, export format
    void apply_toggles() const; // phonetic line and word pronunciation
    void apply_quiz_mode() const;
    void apply_view() const; // last: the quiz view, where it was open; the place on a screen

    // From now on every change is saved.
    void watch();
    // Writes the current state at once (the exit item, a closing window).
    void save_now();

    // The state as it would be saved now.
    settings::SavedSettings snapshot() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed();
    void place_on_screen(QPoint pos) const;
    // A control other than a drag was used: the window's moves are no longer the learner's.
    void stop_following_moves();

    settings::SettingsStore& m_store;
    RememberedParts m_p;
    settings::SavedSettings m_saved;
    QString m_load_problem;
    settings::SavedSettings m_last;
    bool m_watching = false;
    // The place the learner chose (dragged to, or the saved one); moves the window system
    // makes to fit a view on the screen are not kept.
    std::optional<QPoint> m_chosen_place;
    bool m_following_moves = false; // the window system carries out a drag
};
