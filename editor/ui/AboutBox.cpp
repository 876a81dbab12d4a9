// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/AboutBox.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brenmar::ui {

// Builds the whole dialog in its constructor: picture, title, three text lines and a close button,
// stacked in one vertical layout. Each widget is parented to the dialog, so Qt deletes them with
// it, and nothing is kept in a member.
TForm11::TForm11(QWidget* parent) : QDialog(parent) {
    setObjectName("Form11");
    setWindowTitle(QStringLiteral("О программе"));
    auto* lay = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName("Image1");
    picture->setPixmap(QIcon(QStringLiteral(":/brenmar/brenmar.svg")).pixmap(64, 64));
    lay->addWidget(picture, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Brenmar - Программа"), this);
    title->setObjectName("Label1");
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(20);
    title->setFont(f);
    lay->addWidget(title, 0, Qt::AlignHCenter);
    const char* lines[] = {"для создания, редактирования и просмотра", "баз знаний для оболочки Vornik", "Версия 2.0"};
    // The title above already took "Label1", so the loop names its labels "Label2", "Label3" and
    // "Label4".
    int n = 2;
    for (const char* line : lines) {
        auto* l = new QLabel(QString::fromUtf8(line), this);
        l->setObjectName(QStringLiteral("Label%1").arg(n++));
        lay->addWidget(l, 0, Qt::AlignHCenter);
    }
    auto* close = new QPushButton(QStringLiteral("&Закрыть"), this);
    close->setObjectName("Button1");
    // Makes Enter press this button.
    close->setDefault(true);
    lay->addWidget(close, 0, Qt::AlignHCenter);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

}  // namespace brenmar::ui
