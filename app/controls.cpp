/*
 * Carries out the operations of the control groups on the widgets they point to. The groups hold
 * bare pointers and are used without a null check, so the window fills them in first. Geometry
 * setters store the twips as a property on the window and then move or size it in pixels, and the
 * getters weigh that property against the window's present pixels.
 */
#include "app/controls.h"

#include "app/units.h"

#include <QCursor>
#include <QVariant>

namespace {

// A value written in twips is kept, so that reading it back gives what was written rather than
// the pixel it rounds to; once the window system moves or sizes the window otherwise, the
// pixels win.
double kept_twips(const QWidget* w, const char* key, int px) {
    const QVariant kept = w->property(key);
    // A mismatch doesn't erase the property, so the kept value counts again if the window returns
    // to that pixel.
    if (kept.isValid() && twips_to_px(kept.toDouble()) == px)
        return kept.toDouble();
    return px_to_twips(px);
}

} // namespace

int FormGeometry::Left() const {
    // The cast drops the fraction: after setLeft(100.7) this gives 100 while the window stays on
    // that pixel.
    return int(kept_twips(form1, "twips_left", form1->x()));
}
int FormGeometry::Top() const {
    return int(kept_twips(form1, "twips_top", form1->y()));
}
int FormGeometry::Width() const {
    return int(kept_twips(form1, "twips_width", form1->width()));
}
int FormGeometry::Height() const {
    return int(kept_twips(form1, "twips_height", form1->height()));
}
void FormGeometry::setLeft(double twips) {
    // Stored before the move, so that a handler run by the move already reads the new value.
    form1->setProperty("twips_left", twips);
    form1->move(twips_to_px(twips), form1->y());
}
void FormGeometry::setTop(double twips) {
    form1->setProperty("twips_top", twips);
    form1->move(form1->x(), twips_to_px(twips));
}
void FormGeometry::setWidth(int twips) {
    form1->setProperty("twips_width", twips);
    form1->resize(twips_to_px(twips), form1->height());
}
void FormGeometry::setHeight(int twips) {
    form1->setProperty("twips_height", twips);
    form1->resize(form1->width(), twips_to_px(twips));
}

void DisplayStrip::clear() const {
    for (Label* line : lines())
        line->setText(QString());
}

void DisplayStrip::set_colours(const study::LineColours& colours) const {
    set_fore_color(disp_yb, colours.yb);
    set_fore_color(disp_en, colours.en);
    set_fore_color(disp_cn, colours.cn);
}

void QuizRow::clear_answers() const {
    for (CommandButton* b : answers)
        b->setText(QString());
    typed_answer->clear();
    typed_marks->setCells({});
}

void QuizRow::show_typed(bool typed) const {
    for (CommandButton* b : answers)
        b->setVisible(!typed);
    for (Line* l : answer_lines)
        l->setVisible(!typed);
    // In the window, DictationMeaning watches this box being shown or hidden and refits the
    // meaning's line.
    typed_answer->setVisible(typed);
    replay->setVisible(typed);
    typed_marks->hide();
}

std::array<bool, study::quiz_mode_count> QuizRow::selected() const {
    std::array<bool, study::quiz_mode_count> on{};
    for (std::size_t i = 0; i < options.size(); ++i)
        on[i] = options[i]->Value();
    return on;
}

void popup_menu(QMenu* menu) {
    // Returns at once, without waiting for a choice; the chosen item's action reports it.
    menu->popup(QCursor::pos());
}
