/*
 * Makes the forms' buttons and fonts and centres windows; a bold button gets its font from
 * PixelFont.
 */
#include "shell/ui/Widgets.h"

#include <QGuiApplication>
#include <QScreen>

namespace vornik::ui {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height, bool bold) {
    auto* b = Place(new QPushButton(caption, parent), name, left, top, width, height);
    // Inside a dialog a push button is auto-default, so Enter could press it.
    b->setAutoDefault(false);
    if (bold) b->setFont(PixelFont(b->font(), 13, true));
    return b;
}

QFont PixelFont(const QFont& base, int pixels, bool bold) {
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void CentreOnScreen(QWidget* w) {
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect r = s->availableGeometry();
    // The available area need not start at 0,0, hence the added origin.
    w->move(r.x() + (r.width() - w->width()) / 2, r.y() + (r.height() - w->height()) / 2);
}

}  // namespace vornik::ui
