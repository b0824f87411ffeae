#pragma once
// The one window: the composition root. It builds the controls from the layout table, owns the
// form state record, the speech voice and the controllers, and runs start-up (Load) and
// Unload. The behaviour of each part lives in its controller, not here.

#include "app/controls.h"
#include "app/dialogs.h"
#include "app/state/form_state.h"
#include "app/study_loop.h"

#include <QWidget>

#include <memory>

class BookMenu;
class ViewModes;
class WindowBehaviour;

// What the window takes from outside; tests replace any of them.
struct Services {
    std::unique_ptr<FileDialog> ComDlg; // default: the Qt file dialog
    std::unique_ptr<MessageBox> MsgBox; // default: the Qt message box
};

class Form1 final : public QWidget {
    Q_OBJECT
public:
    explicit Form1(Services services = {});
    ~Form1() override;

    // Start-up. Returns false with a message in plain words when the program cannot run.
    bool Load(QString* error);
    void Unload();

    FormState& state() { return m_state; }
    const Controls& controls() const { return m_c; }
    // The study loop: the mode switch calls its reset_quiz, the speech panel fills its speech.
    StudyLoop& study_loop() { return *m_study_loop; }
    BookMenu& book_menu() const { return *m_book_menu; }
    WindowBehaviour& window_behaviour() const { return *m_window_behaviour; }
    ViewModes& view_modes() const { return *m_view_modes; }

signals:
    void MouseDown(int button, int shift, float x, float y);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build_controls();
    void build_menu();
    void bind_events();

    FormState m_state;
    Controls m_c;
    Services m_services;
    std::unique_ptr<StudyLoop> m_study_loop;
    BookMenu* m_book_menu = nullptr;
    WindowBehaviour* m_window_behaviour = nullptr;
    ViewModes* m_view_modes = nullptr;
    bool m_unloaded = false;
};
