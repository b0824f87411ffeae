/*
 * Renders a look-up result as one HTML page, with buttons and links that act on it. show_result
 * stores the result and has page() build the markup, which also fills the list of examples in step
 * with the link numbers. A click on a link finds its sentence by that number, and the speak button
 * reads the stored word. Requests leave as signals, and set_status shows the owner's reply.
 */
#include "app/lookup_window.h"

#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Words and meanings go into the page as plain text: a "<" or "&" in them is shown, not read as
// markup.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// The part of speech as a learner's dictionary names it.
QString pos_caption(lookup::PartOfSpeech pos) {
    switch (pos) {
    case lookup::PartOfSpeech::noun:
        return QStringLiteral("n. 名词");
    case lookup::PartOfSpeech::verb:
        return QStringLiteral("v. 动词");
    case lookup::PartOfSpeech::adjective:
        return QStringLiteral("adj. 形容词");
    case lookup::PartOfSpeech::adverb:
        return QStringLiteral("adv. 副词");
    }
    return {};
}

} // namespace

LookupWindow::LookupWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("lookup_window"));
    setWindowTitle(QStringLiteral("查词"));
    m_view = new QTextBrowser(this);
    m_view->setObjectName(QStringLiteral("lookup_view"));
    // Without this the browser would try to load "example:2" as a page; anchorClicked is still
    // emitted.
    m_view->setOpenLinks(false);
    m_view->setAccessibleName(tr("Look-up result"));
    m_speak = new QPushButton(QStringLiteral("朗读"), this);
    m_speak->setObjectName(QStringLiteral("lookup_speak"));
    m_speak->setAccessibleName(tr("Speak the word"));
    m_add = new QPushButton(QStringLiteral("加入生词本"), this);
    m_add->setObjectName(QStringLiteral("lookup_add"));
    m_add->setAccessibleName(tr("Keep the word in 生词本"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lookup_status"));
    m_status->setWordWrap(true);
    m_status->setAccessibleName(tr("Look-up status"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_speak);
    buttons->addWidget(m_add);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    resize(440, 400);

    connect(m_speak, &QPushButton::clicked, this, [this] {
        if (!m_result.word.isEmpty())
            emit speak_requested(m_result.word);
    });
    connect(m_add, &QPushButton::clicked, this, &LookupWindow::add_requested);
    connect(m_view, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() != QLatin1String("example"))
            return;
        bool ok = false;
        const int n = url.path().toInt(&ok);
        // The link "example:2" has the path "2" and speaks the third example. A path that is no
        // number or lies outside the list is ignored.
        if (ok && n >= 0 && n < m_examples.size())
            emit speak_requested(m_examples[n]);
    });
}

QString LookupWindow::page(const lookup::LookupResult& r, QStringList& examples) {
    examples.clear();
    QString html = QStringLiteral("<h2>%1</h2>").arg(escaped(r.word));
    // The first form is skipped: the forms "running" and "run" give "→ run", and a single form
    // gives no line.
    if (r.forms.size() > 1)
        html +=
            QStringLiteral("<p>→ %1</p>").arg(escaped(r.forms.mid(1).join(QStringLiteral(", "))));
    if (!r.found())
        html += QStringLiteral("<p>%1</p>")
                    .arg(escaped(tr("\"%1\" is in no word book and not in WordNet.").arg(r.word)));
    if (!r.entries.empty()) {
        html += QStringLiteral("<h3>%1</h3>").arg(QStringLiteral("词书"));
        for (const lookup::BookEntry& e : r.entries) {
            const QString ipa =
                e.ipa.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(escaped(e.ipa));
            // One arg() call fills all four places in a single pass, so a "%1" inside a meaning is
            // left as it stands.
            html += QStringLiteral("<p><b>%1</b>%2 %3 <span style=\"color:gray\">— %4</span></p>")
                        .arg(escaped(e.headword), ipa, escaped(e.meaning), escaped(e.book_name));
        }
    }
    if (!r.senses.empty()) {
        html += QStringLiteral("<h3>English (WordNet)</h3>");
        QString group;
        for (const lookup::Sense& s : r.senses) {
            // The heading doubles as the group key. Two noun senses and then a verb sense of one
            // lemma give two headings, with lists of two and one. Senses of a group must come next
            // to each other, or its heading appears again.
            const QString heading = QStringLiteral("<p><b>%1</b> <i>%2</i></p>")
                                        .arg(escaped(s.lemma), escaped(pos_caption(s.pos)));
            if (heading != group) {
                if (!group.isEmpty())
                    html += QStringLiteral("</ol>");
                html += heading + QStringLiteral("<ol>");
                group = heading;
            }
            html += QStringLiteral("<li>") + escaped(s.definition);
            for (const QString& example : s.examples) {
                // The number goes in first and the example last, so a percent sign in the example
                // is not taken for a place marker. The list's size before the append is the
                // example's index.
                html += QStringLiteral("<br/><a href=\"example:%1\">▶</a> <i>\"%2\"</i>")
                            .arg(examples.size())
                            .arg(escaped(example));
                examples << example;
            }
            html += QStringLiteral("</li>");
        }
        // Closes the last group's list; with at least one sense, one is always open here.
        html += QStringLiteral("</ol>");
    }
    if (!r.note.isEmpty())
        html += QStringLiteral("<p style=\"color:gray\">%1</p>").arg(escaped(r.note));
    return html;
}

// Replaces the previous result as a whole. The examples are renumbered together with the page, so
// old links and new sentences cannot mix, and the status is cleared because it spoke of the
// earlier word. Keeping is offered only for a word that was found, speaking for any word that is
// not empty.
void LookupWindow::show_result(const lookup::LookupResult& result) {
    m_result = result;
    m_view->setHtml(page(m_result, m_examples));
    setWindowTitle(QStringLiteral("查词 — %1").arg(m_result.word));
    m_add->setEnabled(m_result.found());
    m_speak->setEnabled(!m_result.word.isEmpty());
    m_status->clear();
}

void LookupWindow::set_status(const QString& text) {
    m_status->setText(text);
}
