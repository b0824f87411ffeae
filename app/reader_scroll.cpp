#include "app/reader_scroll.h"

#include "app/units.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

namespace {

int top_px() {
    return twips_to_px(ReaderScroll::top_twips);
}
int bottom_px() {
    return twips_to_px(ReaderScroll::bottom_twips);
}

} // namespace

ReaderScroll::ReaderScroll(QWidget* window)
    : QWidget(window), m_window(window), m_page(new QWidget(this)),
      m_bar(new QScrollBar(Qt::Vertical, this)) {
    setObjectName(QStringLiteral("reader_view"));
    m_page->setObjectName(QStringLiteral("reader_page"));
    // Presses between the controls are the window's, as they were before the reader scrolled.
    setProperty("window_background", true);
    m_page->setProperty("window_background", true);
    m_page->setProperty("scrolls_into_view", true);
    m_bar->setObjectName(QStringLiteral("reader_bar"));
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_bar->setSingleStep(twips_to_px(300));
    m_bar->hide();
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int) { lay_out(); });
    window->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_page->isAncestorOf(now))
            bring_into_view(now);
    });
    lay_out();
}

bool ReaderScroll::holds(const ControlSpec& row) {
    return row.top >= top_twips && std::strcmp(row.name, "setup") != 0;
}

int ReaderScroll::offset() const {
    return m_bar->value();
}

bool ReaderScroll::scrolls() const {
    return m_bar->maximum() > 0;
}

void ReaderScroll::scroll_to(int offset) {
    m_bar->setValue(offset);
    lay_out();
}

void ReaderScroll::bring_into_view(const QWidget* control) {
    if (!scrolls())
        return;
    const QRect r(control->mapTo(m_page, QPoint()), control->size());
    const int shown_top = top_px() + offset();
    const int shown_bottom = shown_top + height();
    if (r.top() < shown_top || r.height() > height())
        scroll_to(r.top() - top_px());
    else if (r.bottom() >= shown_bottom)
        scroll_to(r.bottom() + 1 - height() - top_px());
}

bool ReaderScroll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                                event->type() == QEvent::ScreenChangeInternal)) {
        fit_window();
        lay_out();
    }
    return QWidget::eventFilter(watched, event);
}

void ReaderScroll::wheelEvent(QWheelEvent* event) {
    if (!scrolls())
        return QWidget::wheelEvent(event);
    QCoreApplication::sendEvent(m_bar, event);
}

// The full view on a screen whose free area is lower than it: the window as high as that area,
// placed wholly in it; the reader part scrolls the rest.
void ReaderScroll::fit_window() {
    const QScreen* screen = m_window->screen();
    if (!screen || m_fitting || !m_window->isWindow())
        return;
    const QRect free = screen->availableGeometry();
    const int lowest = twips_to_px(lowest_twips);
    if (m_window->height() <= lowest || free.height() <= lowest)
        return;
    m_fitting = true;
    if (m_window->height() > free.height())
        m_window->resize(m_window->width(), free.height());
    // Brought up where its foot would leave the area (the view's closing moves it back).
    const QRect frame = m_window->frameGeometry();
    if (m_window->isVisible() && frame.bottom() > free.bottom())
        m_window->move(m_window->x(), std::max(free.top(), free.bottom() + 1 - frame.height()));
    m_fitting = false;
}

void ReaderScroll::lay_out() {
    const int shown = m_window->height() - top_px();
    if (shown <= 0) {
        hide();
        return;
    }
    // The layout's width: past it the window is bare (it widens after its return from the key).
    const int wide = std::min(m_window->width(), twips_to_px(form1_width));
    setGeometry(0, top_px(), wide, shown);
    const int hidden = std::max(0, bottom_px() - m_window->height());
    m_bar->setRange(0, hidden);
    m_bar->setPageStep(shown);
    const int bar_width = twips_to_px(150);
    m_bar->setGeometry(width() - bar_width, 0, bar_width, shown);
    m_bar->setVisible(hidden > 0);
    m_bar->raise();
    m_page->setGeometry(0, -top_px() - m_bar->value(), wide, bottom_px());
    show();
}
