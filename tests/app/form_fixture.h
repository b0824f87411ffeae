#pragma once
// A loaded window with scripted dialogs, for the window tests.

#include "app/book_menu.h"
#include "app/form1.h"
#include "study/clock.h"
#include "study/study_session.h"
#include "tests/app/fakes.h"
#include "wordbook/review_book.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

struct FormFixture {
    // The window's memory, fresh for each fixture: every window starts as on a first run.
    std::shared_ptr<QTemporaryDir> home = std::make_shared<QTemporaryDir>();
    ScriptedFileDialog* dialog = nullptr;
    RecordingMessageBox* msgbox = nullptr;
    std::unique_ptr<Form1> form;
    // The window's time: it moves only when a test moves it. 2026-03-02 09:00 UTC.
    std::shared_ptr<study::ManualClock> clock =
        std::make_shared<study::ManualClock>(1'772'442'000'000);

    // customise may set further services (the voice factory, the progress window).
    explicit FormFixture(bool show = false, const std::function<void(Services&)>& customise = {}) {
        Services services;
        services.settings_path = home->filePath(QStringLiteral("vocab-trainer.conf"));
        services.review_book_path = home->filePath(QStringLiteral("错词本.txt"));
        services.progress_path = home->filePath(QStringLiteral("progress.sqlite"));
        services.clock = clock;
        if (customise)
            customise(services);
        auto d = std::make_unique<ScriptedFileDialog>();
        auto m = std::make_unique<RecordingMessageBox>();
        dialog = d.get();
        msgbox = m.get();
        services.ComDlg = std::move(d);
        services.MsgBox = std::move(m);
        form = std::make_unique<Form1>(std::move(services));
        const Status status = form->Load();
        loaded = status.ok;
        load_error = status.message;
        if (show)
            form->show();
    }

    WordBook& book() { return form->book(); }
    QuizState& quiz() { return form->quiz(); }
    DisplayToggles& toggles() { return form->toggles(); }
    SpeechState& speech_state() { return form->speech_state(); }
    const Controls& c() const { return form->controls(); }
    // An answer to word `index` of the book in use, as the study loop reports it.
    study::AnswerEvent answer_to(int index, bool right) {
        const QString& line = book().book_lines[index];
        return {{form->book_menu().current_key(), wordbook::headword_of(line).toString(), line},
                1,
                right,
                1000,
                clock->now_ms(),
                {}};
    }

    bool loaded = false;
    QString load_error;
};
