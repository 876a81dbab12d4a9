// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/widgets/Icons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vornik::ui {

namespace {
// A blue rounded square with a white "V" over three linked nodes: a rule chain.
QPixmap Draw(int size) {
    // The drawing is laid out on a 64 by 64 grid and s scales it: at size 128, s is 2 and the
    // square starts at 4 with a side of 120.
    QPixmap pm(size, size);
    // A new pixmap's content is undefined, so the corners outside the square need this fill.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 64.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2b, 0x5f, 0x9e));
    p.drawRoundedRect(QRectF(2 * s, 2 * s, 60 * s, 60 * s), 12 * s, 12 * s);
    QPen pen(Qt::white, 7 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath v;
    v.moveTo(16 * s, 16 * s);
    v.lineTo(32 * s, 48 * s);
    v.lineTo(48 * s, 16 * s);
    p.drawPath(v);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xb1, 0x34));
    // Drawn last, so the nodes lie over the ends and the corner of the "V".
    for (QPointF c : {QPointF(16, 16), QPointF(48, 16), QPointF(32, 48)}) p.drawEllipse(c * s, 5 * s, 5 * s);
    return pm;
}
}  // namespace

QIcon ProgramIcon() {
    // Painted once, on the first call; pixmaps need the application object to exist by then.
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 24, 32, 48, 64, 128}) i.addPixmap(Draw(size));
        return i;
    }();
    return icon;
}

QIcon ToolIcon(const char* themeName, QStyle::StandardPixmap fallback) {
    // The style's icon is fetched on each call, even when the theme has the glyph.
    return QIcon::fromTheme(QString::fromLatin1(themeName), QApplication::style()->standardIcon(fallback));
}

}  // namespace vornik::ui
