#pragma once
// The look-up's small window: the word, its base forms, the books' entries and WordNet's
// senses with their examples; 朗读 speaks the word, the link before an example speaks the
// example, 加入生词本 keeps the word. It shows what it is given and asks nobody: its buttons
// only emit.

#include "lookup/lookup.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTextBrowser>
#include <QWidget>

class LookupWindow final : public QWidget {
    Q_OBJECT
public:
    explicit LookupWindow(QWidget* parent = nullptr);

    void show_result(const lookup::LookupResult& result);
    // One line under the buttons: what 加入生词本 did, or why it could not.
    void set_status(const QString& text);

    const lookup::LookupResult& result() const { return m_result; }
    QTextBrowser* view() const { return m_view; }
    QPushButton* speak_button() const { return m_speak; }
    QPushButton* add_button() const { return m_add; }
    QLabel* status() const { return m_status; }
    // The examples in the order of their links ("example:N").
    const QStringList& examples() const { return m_examples; }

    // The page for a result, as the view shows it; the examples' links number `examples`.
    static QString page(const lookup::LookupResult& result, QStringList& examples);

signals:
    void speak_requested(const QString& text);
    void add_requested();

private:
    lookup::LookupResult m_result;
    QStringList m_examples;
    QTextBrowser* m_view = nullptr;
    QPushButton* m_speak = nullptr;
    QPushButton* m_add = nullptr;
    QLabel* m_status = nullptr;
};
