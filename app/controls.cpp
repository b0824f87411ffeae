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
    if (kept.isValid() && twips_to_px(kept.toDouble()) == px)
        return kept.toDouble();
    return px_to_twips(px);
}

} // namespace

int Controls::Left() const {
    return int(kept_twips(form1, "twips_left", form1->x()));
}
int Controls::Top() const {
    return int(kept_twips(form1, "twips_top", form1->y()));
}
int Controls::Width() const {
    return int(kept_twips(form1, "twips_width", form1->width()));
}
int Controls::Height() const {
    return int(kept_twips(form1, "twips_height", form1->height()));
}
void Controls::setLeft(double twips) {
    form1->setProperty("twips_left", twips);
    form1->move(twips_to_px(twips), form1->y());
}
void Controls::setTop(double twips) {
    form1->setProperty("twips_top", twips);
    form1->move(form1->x(), twips_to_px(twips));
}
void Controls::setWidth(int twips) {
    form1->setProperty("twips_width", twips);
    form1->resize(twips_to_px(twips), form1->height());
}
void Controls::setHeight(int twips) {
    form1->setProperty("twips_height", twips);
    form1->resize(form1->width(), twips_to_px(twips));
}

void Controls::clear_display() const {
    for (QLabel* line : display())
        line->setText(QString());
}

void Controls::clear_answers() const {
    for (CommandButton* b : answers())
        b->setText(QString());
}

void Controls::popup_menu() const {
    menu1->popup(QCursor::pos());
}
