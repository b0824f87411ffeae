#pragma once
// The four views of the window, chosen by its size alone: the browse strip, the quiz view, the
// full view with the speech panel, and the small key. Switching between the browse strip and
// the quiz view also switches the study between browse mode and the quiz.

#include "app/controls.h"
#include "app/study_intents.h"
#include "state/display_toggles.h"

#include <QObject>
#include <QPoint>

#include <optional>

// The controls of the views.
struct ViewControls {
    QAction* win_min = nullptr;
    QAction* win_mini = nullptr;
    CommandButton* minikey = nullptr;
    CommandButton* setup = nullptr;
    FormGeometry window;
    DisplayStrip display; // double-clicks switch the view
    QuizRow quiz;
};

class ViewModes final : public QObject {
    Q_OBJECT
public:
    // Window sizes in twips.
    static constexpr int browse_height = 1680;
    static constexpr int quiz_height = 4080;
    static constexpr int full_height = 8385; // the reader's repeat row included
    static constexpr int key_size = 500;
    static constexpr int returned_width = 4395; // from the first return from the key on

    ViewModes(DisplayToggles& toggles, StudyIntents& study, ViewControls c,
              QObject* parent = nullptr);

    // Connects the handlers to win_min, win_mini, minikey, setup and the display lines'
    // double-clicks.
    void bind();

    // Start-up: the browse strip.
    void start_up();
    // The full view goes back to the quiz view; the other views stay.
    void leave_full_view();

    void win_min_Click();
    void minikey_Click();
    // Also the DblClick of disp_yb, disp_en and disp_cn.
    void win_mini_Click();
    void setup_Click();

    // A learner dragged the window: the place it has now is the one it keeps.
    void place_chosen();

private:
    // The full view opens, or the window leaves it; the window system may have moved the
    // window to show it whole, and that move is undone as the view closes.
    void set_full_view(bool open);

    DisplayToggles& m_toggles;
    StudyIntents& m_study;
    ViewControls m_c;
    int m_height_before_key = browse_height;
    std::optional<QPoint> m_place_before_full;
};
