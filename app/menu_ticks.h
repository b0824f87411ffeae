#pragma once
// The popup menu shows what is on: the toggles 前端显示, 单词发音 and 显示音标 are ticked while
// on, the book in use in 选择课程 and the transparency mode in 窗体透明. The ticks are read from
// the records and the controllers after every item's handler and whenever a menu opens, so
// they follow every change, also those made without the menu (the last run's settings).

#include "app/book_menu.h"
#include "state/display_toggles.h"

#include <QObject>
#include <QString>

#include <array>

class QAction;
class QMenu;
class WindowBehaviour;

struct MenuTickItems {
    QMenu* menu1 = nullptr;
    QAction* ontop = nullptr;
    QAction* sound_on = nullptr;
    QAction* dispyb = nullptr;
    QAction* hold_miss = nullptr;
    QMenu* sele_book = nullptr; // its items are named: a built-in book's by its entry
    QMenu* win_trans = nullptr;
    std::array<QAction*, 5> transparency{}; // win_NTM, win_TM1..win_TM4
};

// The name of the item in 选择课程 that stands for the book in use: a built-in book's entry,
// review_book for the review book, kept_words for 生词本, other_lib for any other file.
QString book_item_name(const CurrentBook& book, const QString& review_path);

class MenuTicks final : public QObject {
    Q_OBJECT
public:
    MenuTicks(const DisplayToggles& toggles, const WindowBehaviour& window, const BookMenu& books,
              MenuTickItems items, QObject* parent = nullptr);
    // Makes the items checkable (their captions stay) and follows the changes. Bound after the
    // controllers, so that an item's tick is set after its handler ran.
    void bind();
    // Sets every tick from the records.
    void refresh();

private:
    const DisplayToggles& m_toggles;
    const WindowBehaviour& m_window;
    const BookMenu& m_books;
    MenuTickItems m_items;
};
