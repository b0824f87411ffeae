/*
 * Keeps the popup menu's ticks equal to the program's state. bind() hooks refresh() to the opening
 * of the menus, to their items and to changes of the book. refresh() works out nothing from the
 * click itself: it reads the toggles, the book in use and the transparency mode anew and sets the
 * ticks from them.
 */
#include "app/menu_ticks.h"

#include "app/window_behaviour.h"

#include <QAction>
#include <QMenu>

// The order of the tests matters: kept_words_entry is itself a value of builtin, so it has to be
// caught before the general case returns the entry as the name. With neither an entry nor a file
// the name is empty, and no book is ticked.
QString book_item_name(const CurrentBook& book, const QString& review_path) {
    if (book.builtin == kept_words_entry)
        return QStringLiteral("kept_words");
    if (!book.builtin.isEmpty())
        return book.builtin;
    if (book.file.isEmpty())
        return {};
    return book.file == review_path ? QStringLiteral("review_book") : QStringLiteral("other_lib");
}

MenuTicks::MenuTicks(const DisplayToggles& toggles, const WindowBehaviour& window,
                     const BookMenu& books, MenuTickItems items, QObject* parent)
    : QObject(parent), m_toggles(toggles), m_window(window), m_books(books), m_items(items) {}

void MenuTicks::bind() {
    for (QMenu* menu : {m_items.menu1, m_items.sele_book, m_items.win_trans}) {
        connect(menu, &QMenu::aboutToShow, this, &MenuTicks::refresh);
        for (QAction* a : menu->actions()) {
            if (a->menu())
                continue;
            // 学习新词 is a command among the books.
            a->setCheckable(a->objectName() != QLatin1String("new_words"));
            // After the item's own handler, which was connected before.
            connect(a, &QAction::triggered, this, &MenuTicks::refresh);
        }
    }
    // Items that are commands, not states, show no tick.
    for (QAction* a : m_items.menu1->actions()) {
        // The loop above made these commands checkable too, so this has to come after it. A null
        // hold_miss matches no action.
        if (a != m_items.ontop && a != m_items.sound_on && a != m_items.dispyb &&
            a != m_items.hold_miss)
            a->setCheckable(false);
    }
    connect(&m_books, &BookMenu::book_changed, this, &MenuTicks::refresh);
    refresh();
}

// Qt flips a checkable item's tick before it emits triggered, so a click on the book already in
// use would untick it; setting each tick from the state puts it back.
void MenuTicks::refresh() {
    m_items.ontop->setChecked(m_toggles.on_top);
    m_items.sound_on->setChecked(m_toggles.pronounce_on);
    m_items.dispyb->setChecked(m_toggles.show_yb);
    if (m_items.hold_miss)
        m_items.hold_miss->setChecked(m_toggles.hold_after_miss);
    const QString book = book_item_name(m_books.current(), m_books.review_book().path());
    // Without the test for an empty name, an item that has no object name would match and be
    // ticked.
    for (QAction* a : m_items.sele_book->actions())
        a->setChecked(!book.isEmpty() && a->objectName() == book);
    const int mode = m_window.transparency_mode();
    // The mode is the index into the array: mode 0 ticks win_NTM, mode 2 ticks win_TM2, and a mode
    // outside 0 to 4 leaves all five unticked.
    for (size_t i = 0; i < m_items.transparency.size(); ++i)
        m_items.transparency[i]->setChecked(int(i) == mode);
}
