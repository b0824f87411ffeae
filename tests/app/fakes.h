#pragma once
// Scripted stand-ins for the file dialog and the message box, shared by the window tests.

#include "app/dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

// Each Show* takes the next scripted answer: a path picks it, an empty optional cancels.
class ScriptedFileDialog final : public FileDialog {
public:
    struct Answer {
        Result result = Result::Cancelled;
        QString path;
        int filter_index = 0;
    };
    struct Use {
        bool save;
        qint32 flags;
        QString title, init_dir, filter, file_name_before;
        int filter_index;
        bool cancel_error;
    };

    // filter_index: the filter the user leaves chosen (0: as the program set it).
    void pick(const QString& path, int filter_index = 0) {
        m_answers.push_back({Result::Accepted, path, filter_index});
    }
    void cancel() { m_answers.push_back({Result::Cancelled, {}}); }
    void fail() { m_answers.push_back({Result::Failed, {}}); }

    Result ShowOpen() override { return answer(false); }
    Result ShowSave() override { return answer(true); }

    std::vector<Use> uses;

private:
    Result answer(bool save) {
        uses.push_back(
            {save, Flags, DialogTitle, InitDir, Filter, FileName, FilterIndex, CancelError});
        if (m_answers.empty())
            return Result::Cancelled;
        const Answer a = m_answers.front();
        m_answers.pop_front();
        if (a.result == Result::Accepted)
            FileName = a.path;
        if (a.filter_index > 0)
            FilterIndex = a.filter_index;
        return a.result;
    }
    std::deque<Answer> m_answers;
};

class RecordingMessageBox final : public MessageBox {
public:
    struct Shown {
        QString prompt;
        int buttons;
        QString title;
        Icon icon;
    };
    void show(const QString& prompt, int buttons, const QString& title, Icon icon) override {
        shown.push_back({prompt, buttons, title, icon});
        if (on_show)
            on_show();
    }
    std::vector<Shown> shown;
    std::function<void()> on_show; // runs while the box would be open
};

// Records what the progress window showed; Cancel is chosen at the given setValue call.
class ScriptedProgress final : public ProgressDialog {
public:
    int cancel_at_update = -1; // 0: the first setValue cancels; -1: never
    int opened = 0, closed = 0, updates = 0;
    QString title;
    int maximum = 0;
    std::vector<int> values;
    std::function<void()> on_update; // runs in each setValue, before the answer

    void open(const QString& t, const QString&, int max) override {
        ++opened;
        title = t;
        maximum = max;
    }
    bool setValue(int value) override {
        values.push_back(value);
        if (on_update)
            on_update();
        return updates++ != cancel_at_update;
    }
    void close() override { ++closed; }
};
