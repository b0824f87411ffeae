#pragma once
// The one window: the composition root. It builds the controls from the layout table, owns the
// form state record, the speech voice and the controllers, and runs start-up (Load) and
// Unload. The behaviour of each part lives in its controller, not here.

#include "app/controls.h"
#include "app/dialogs.h"
#include "app/stats_window.h"
#include "app/study_loop.h"
#include "settings/settings_store.h"
#include "speech/voice.h"
#include "state/display_toggles.h"
#include "state/quiz_state.h"
#include "state/speech_state.h"
#include "state/status.h"
#include "state/word_book.h"
#include "study/clock.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AnswerRecorder;
class BookMenu;
class LookupController;
class MenuTicks;
class ProgressKeeper;
class SessionMemory;
class ViewModes;
class WindowBehaviour;
class SpeechPanel;

// What the window takes from outside; tests replace any of them.
struct Services {
    std::unique_ptr<FileDialog> ComDlg;       // default: the Qt file dialog
    std::unique_ptr<MessageBox> MsgBox;       // default: the Qt message box
    std::unique_ptr<ProgressDialog> Progress; // default: the Qt progress dialog
    // Makes the speech voice at start-up; null with a message when there is no engine.
    // Default: speech::Voice::create on the default audio output.
    std::function<std::unique_ptr<speech::Voice>(speech::Status*)> create_voice;
    // What the run remembers: the settings file and the review book. Empty: their standard
    // places in the user's config and data folders.
    QString settings_path;
    QString review_book_path;
    QString kept_words_path; // 生词本; empty: beside the review book
    QString progress_path;   // the progress file; empty: its standard place
    // The time answers are recorded by; default: the system clock.
    std::shared_ptr<study::Clock> clock;
    bool reset_settings = false; // start from the defaults, forgetting what was saved
};

class Form1 final : public QWidget {
    Q_OBJECT
public:
    explicit Form1(Services services = {});
    ~Form1() override;

    // Start-up. Fails with a message in plain words when the program cannot run.
    Status Load();
    void Unload();
    // The window was unloaded (closed, or ended by a signal), possibly while Load waited.
    bool unloaded() const { return m_unloaded; }

    // The records, each written by one controller; tests read and arrange them here.
    WordBook& book() { return m_book; }
    QuizState& quiz() { return m_quiz; }
    DisplayToggles& toggles() { return m_toggles; }
    SpeechState& speech_state() { return m_speech_state; }
    const Controls& controls() const { return m_c; }
    // The study loop: the mode switch calls its reset_quiz, the speech panel fills its speech.
    StudyLoop& study_loop() const { return *m_study_loop; }
    BookMenu& book_menu() const { return *m_book_menu; }
    WindowBehaviour& window_behaviour() const { return *m_window_behaviour; }
    ViewModes& view_modes() const { return *m_view_modes; }
    SpeechPanel& speech_panel() const { return *m_speech_panel; }
    SessionMemory& session_memory() const { return *m_memory; }
    ProgressKeeper& progress_keeper() const { return *m_progress; }
    AnswerRecorder& answer_recorder() const { return *m_recorder; }
    LookupController& lookup() const { return *m_lookup; }
    // 学习统计: opens (or raises) the statistics window.
    void study_stats_Click();
    StatsWindow* stats_window() const { return m_stats; }
    // The speech voice, from Load to Unload (null outside).
    speech::Voice* voice() const { return m_voice.get(); }

signals:
    void MouseDown(int button, int shift, float x, float y);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    void build_controls();
    void build_menu();
    void bind_events();

    WordBook m_book;
    QuizState m_quiz;
    DisplayToggles m_toggles;
    SpeechState m_speech_state;
    Controls m_c;
    Services m_services;
    // The controllers, children of the window.
    StudyLoop* m_study_loop = nullptr;
    BookMenu* m_book_menu = nullptr;
    WindowBehaviour* m_window_behaviour = nullptr;
    ViewModes* m_view_modes = nullptr;
    SpeechPanel* m_speech_panel = nullptr;
    std::unique_ptr<settings::SettingsStore> m_settings;
    SessionMemory* m_memory = nullptr;
    MenuTicks* m_menu_ticks = nullptr;
    ProgressKeeper* m_progress = nullptr;
    AnswerRecorder* m_recorder = nullptr;
    std::unique_ptr<QuestionBooks> m_question_books;
    LookupController* m_lookup = nullptr;
    QPointer<StatsWindow> m_stats;
    std::shared_ptr<speech::Voice> m_voice;
    bool m_unloaded = false;
    bool m_unloading = false; // no box from here on: the run may be ending unattended
};
