// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/FrameChooser.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/cp1251.h"
#include "editor/model/FrameEditing.h"
#include "editor/model/Model.h"
#include "editor/widgets/Boxes.h"
#include "editor/widgets/Keys.h"

namespace brenmar::ui {

using namespace common::literals;

TForm2::TForm2(EditorState& state, QWidget* parent) : QDialog(parent), St(state) {
    setObjectName("Form2");
    setWindowTitle(QStringLiteral("Выбор фрейма"));
    Label1 = new QLabel(QStringLiteral("&Выбор существующего фрейма"), this);
    Label1->setObjectName("Label1");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(260);
    Button3 = new QPushButton(QStringLiteral("Новый &фрейм"), this);
    Button3->setObjectName("Button3");
    Label2 = new QLabel(QStringLiteral("&Имя нового фрейма"), this);
    Label2->setObjectName("Label2");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Button1 = new QPushButton(QStringLiteral("О&К"), this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Отмена"), this);
    Button2->setObjectName("Button2");
    Label1->setBuddy(ComboBox1);
    Label2->setBuddy(Edit1);
    // The name field takes the place of the drop-down, and every control keeps its room when
    // hidden: the chooser has one size in both uses and does not move between showings.
    auto* lay = new QGridLayout(this);
    lay->addWidget(Label1, 0, 0, 1, 2);
    lay->addWidget(Label2, 0, 0, 1, 2);
    lay->addWidget(ComboBox1, 1, 0, 1, 2);
    lay->addWidget(Edit1, 1, 0, 1, 2);
    lay->addWidget(Button3, 2, 0, 1, 2);
    lay->addWidget(Button1, 3, 0);
    lay->addWidget(Button2, 3, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, ComboBox1, Edit1, Button3}) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
    lay->setSizeConstraint(QLayout::SetFixedSize);
    // Esc is "Отмена"; closing by the window frame keeps the previous answer.
    OnEscape(this, [this] { Button2Click(); });

    connect(ComboBox1, &QComboBox::editTextChanged, this, [this] { Button1->setEnabled(true); });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { Button1->setEnabled(true); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Button1->setEnabled(true); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

bool TForm2::Choose() {
    exec();
    return FrameChosen;
}

void TForm2::showEvent(QShowEvent* e) {
    FormActivate();
    QDialog::showEvent(e);
}

void TForm2::FormActivate() {
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    for (const auto& f : St.Frames) ComboBox1->addItem(Q(f->Name));
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    ComboBox1->show();
    Label1->show();
    Button3->show();
    Edit1->hide();
    Label2->hide();
    Button1->setEnabled(false);
}

void TForm2::Button3Click() {
    Edit1->show();
    Label2->show();
    Button3->hide();
    Label1->hide();
    ComboBox1->hide();
    Edit1->setFocus();
}

void TForm2::Button1Click() {
    EditorState& st = St;
    if (Edit1->isVisible()) {
        std::string name = Cp(Edit1->text());
        // An instance takes the name of its class frame, where the shell finds its slots for
        // conditions; that is the one way a name is shared.
        FrameKind kind = fkClass;
        switch (NameUse(st, name)) {
            case FrameNameUse::HasInstance:
                Boxes::Message(this, "Фрейм с таким именем уже есть. Выберите другое имя"_cp);
                return;
            case FrameNameUse::ClassOnly:
                if (!Boxes::YesNo(this, "Фрейм с таким именем уже есть. Создать экземпляр этого фрейма?"_cp)) return;
                kind = fkInstance;
                break;
            case FrameNameUse::Free:
                break;
        }
        AddFrame(st, std::move(name), kind);
        FrameChosen = true;
        accept();
        return;
    }
    // A typed text chooses the frame of that name; a text that names none chooses nothing.
    int index = ComboBox1->currentIndex();
    if (index < 0 || ComboBox1->itemText(index) != ComboBox1->currentText())
        index = ComboBox1->findText(ComboBox1->currentText(), Qt::MatchFixedString);
    if (!ChooseFrame(st, index)) return;
    FrameChosen = true;
    accept();
}

void TForm2::Button2Click() {
    FrameChosen = false;
    reject();
}

}  // namespace brenmar::ui
