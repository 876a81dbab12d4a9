// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/BaseAttributes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/cp1251.h"
#include "editor/model/FrameEditing.h"
#include "editor/model/Model.h"
#include "editor/widgets/Boxes.h"

namespace brenmar::ui {

// Edits the title and the owner held in the editor state. Showing the dialog copies the state into
// the two fields, and the button copies them back; closing it any other way leaves the state as it
// was. The state is held by reference and must outlive the dialog.
TForm4::TForm4(EditorState& state, QWidget* parent) : QDialog(parent), St(state) {
    setObjectName("Form4");
    setWindowTitle(QStringLiteral("Реквизиты базы знаний"));
    QFont labelFont(QStringLiteral("Times New Roman"));
    labelFont.setPixelSize(20);
    auto* l1 = new QLabel(QStringLiteral("&Название экспертной системы :"), this);
    l1->setObjectName("Label1");
    l1->setFont(labelFont);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    auto* l2 = new QLabel(QStringLiteral("Название &организации-владельца экспертной системы :"), this);
    l2->setObjectName("Label2");
    l2->setFont(labelFont);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    Button1 = new QPushButton(QStringLiteral("О&К"), this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    // The buddies make the "&" letters in the labels move the focus to the fields.
    l1->setBuddy(Edit1);
    l2->setBuddy(Edit2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(l1);
    lay->addWidget(Edit1);
    lay->addWidget(l2);
    lay->addWidget(Edit2);
    lay->addWidget(Button1, 0, Qt::AlignHCenter);
    setMinimumWidth(520);
    connect(Button1, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { Button1Click(); }); });
}

void TForm4::FillFields() {
    Edit1->setText(Q(St.KBTitle));
    Edit2->setText(Q(St.KBCompany));
}

void TForm4::showEvent(QShowEvent* e) {
    // Filled when the dialog opens, not on every activation, so a text being typed survives a
    // visit to another window.
    FillFields();
    QDialog::showEvent(e);
}

void TForm4::Button1Click() {
    // Both texts are stored before StartWithGoalFrame runs, so it works on a state that already
    // has the new title and owner. An exception there skips accept(), and the dialog is not
    // closed.
    St.KBTitle = Cp(Edit1->text());
    St.KBCompany = Cp(Edit2->text());
    if (ForNewBase) StartWithGoalFrame(St);
    accept();
}

}  // namespace brenmar::ui
