// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/SavePrompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/model/Model.h"

namespace brenmar::ui {

TForm9::TForm9(EditorState& state, QWidget* parent) : QDialog(parent), St(state) {
    setObjectName("Form9");
    setWindowTitle(QString());
    auto* text = new QLabel(QStringLiteral("Сохранить изменения в базе знаний ?"), this);
    text->setObjectName("Label1");
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPixelSize(18);
    bold.setBold(true);
    text->setFont(bold);
    auto* yes = new QPushButton(QStringLiteral("&Да"), this);
    yes->setObjectName("Button1");
    // Enter answers "Да" unless the focus is on another button.
    yes->setDefault(true);
    auto* no = new QPushButton(QStringLiteral("&Нет"), this);
    no->setObjectName("Button2");
    auto* cancel = new QPushButton(QStringLiteral("&Отмена"), this);
    cancel->setObjectName("Button3");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(yes);
    buttons->addWidget(no);
    buttons->addWidget(cancel);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(text, 0, Qt::AlignHCenter);
    lay->addLayout(buttons);
    // Both "Да" and "Нет" end with accept(), so the dialog's result code cannot tell them apart;
    // answer_ does. The choice is also stored in St.SaveAnswer.
    connect(yes, &QPushButton::clicked, this, [this] {
        answer_ = Yes;
        St.SaveAnswer = true;
        accept();
    });
    connect(no, &QPushButton::clicked, this, [this] {
        answer_ = No;
        St.SaveAnswer = false;
        accept();
    });
    // SaveAnswer keeps its earlier value here, so only the returned answer shows that the user
    // cancelled.
    connect(cancel, &QPushButton::clicked, this, [this] {
        answer_ = Cancel;
        reject();
    });
}

TForm9::Answer TForm9::Ask() {
    // The same box is asked many times. Resetting first keeps an old "Да" from being returned when
    // Esc or the window frame closes it without any button being pressed.
    answer_ = Cancel;
    exec();
    return answer_;
}

}  // namespace brenmar::ui
