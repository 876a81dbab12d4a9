// SPDX-License-Identifier: GPL-3.0-or-later
// The step budget is the one limit a person may want to move: a large knowledge base may need
// more steps than its size gives, a loop may be stopped sooner. The budget lasts for the session.
#include "shell/ui/SearchSettings.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "shell/engine/Engine.h"

namespace vornik::ui {

bool EditSearchSettings(QWidget* parent, TEngine& engine) {
    QDialog d(parent);
    d.setObjectName(QStringLiteral("SearchSettings"));
    d.setWindowTitle(QStringLiteral("Параметры поиска"));
    // Counts read as Russian ones, whatever the system's locale: "1 000 000".
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    auto* steps = new QSpinBox(&d);
    steps->setLocale(russian);
    steps->setObjectName(QStringLiteral("MaxSteps"));
    steps->setRange(0, INT_MAX);
    steps->setSingleStep(100000);
    steps->setGroupSeparatorShown(true);
    // 0 stands for the budget the knowledge base's size gives.
    steps->setSpecialValueText(QStringLiteral("по размеру базы знаний"));
    steps->setValue(static_cast<int>(std::min<long long>(engine.MaxInferenceSteps, INT_MAX)));
    auto* hint = new QLabel(QStringLiteral("По размеру базы знаний: 100 шагов на каждое правило и слот, "
                                           "не меньше %1; сейчас %2.")
                                .arg(russian.toString(TEngine::DefaultMaxInferenceSteps))
                                .arg(russian.toString(TEngine::Budget(0, engine.State.KnowledgeBase))),
                            &d);
    hint->setObjectName(QStringLiteral("BudgetHint"));
    hint->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Шагов вывода на один поиск:"), steps);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto* layout = new QVBoxLayout(&d);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    if (d.exec() != QDialog::Accepted) return false;
    engine.MaxInferenceSteps = steps->value();
    return true;
}

}  // namespace vornik::ui
