// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/AboutBox.h"

#include <QLabel>
#include <QPushButton>

#include "shell/widgets/Icons.h"
#include "shell/widgets/Widgets.h"

namespace vornik::ui {

TForm11::TForm11(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowIcon(ProgramIcon());
    // Naming the flags in full gives the window just a title, system menu and close button, with
    // no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(538, 304);
    // The icon is asked for at 128 pixels and centred in the 160-pixel label, which leaves a
    // margin of 16 on each side.
    Image1 = Place(new QLabel(this), "Image1", 24, 40, 160, 160);
    Image1->setPixmap(ProgramIcon().pixmap(128, 128));
    Image1->setAlignment(Qt::AlignCenter);
    ProductName = Place(new QLabel(QStringLiteral("Vornik"), this), "ProductName", 216, 36, 300, 40);
    QFont big(QStringLiteral("Times New Roman"));
    // A size in pixels keeps the text in step with the fixed window whatever the screen's point
    // scaling.
    big.setPixelSize(29);
    big.setBold(true);
    ProductName->setFont(big);
    const char* names[] = {"Label1", "Label2", "Label3", "Version"};
    const QString lines[] = {QStringLiteral("Программная оболочка"), QStringLiteral("для работы с продукционно-фреймовыми"),
                             QStringLiteral("экспертными системами"), QStringLiteral("Версия 2.0  ")};
    for (int i = 0; i < 4; ++i) {
        // Rows are 26 apart, with 16 more before the last: 96, 122, 148 and then 190. The labels
        // are not kept in fields; the dialog owns them as their parent.
        auto* l = Place(new QLabel(lines[i], this), names[i], 216, 96 + i * 26 + (i == 3 ? 16 : 0), 310, 20);
        l->setFont(PixelFont(font(), 13));
    }
    OKButton = MakeButton(this, "OKButton", QStringLiteral("&Отмена"), 223, 252, 92, 31, true);
    OKButton->setDefault(true);
    // Hiding leaves the dialog object alive.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::hide);
    CentreOnScreen(this);
}

}  // namespace vornik::ui
