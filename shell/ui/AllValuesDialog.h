// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// AllValuesDialog: class TForm7, the all-values dialog of a template.
// The all-values dialog: the slots of a template with their values, and how certain the user is
// (50..100 per cent) that the template applies. The certainty text is kept between uses.
#include <QDialog>
#include <functional>

#include "shell/model/ShellUI.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vornik::ui {

class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    AllValuesAnswer Ask(const AllValuesQuestion& question);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;  // "OK"
    QPushButton* Button2 = nullptr;  // "Отмена"
    QPushButton* WhyButton = nullptr;  // "Почему?"
    // "Почему?" shows why the template is asked about, the dialog staying open.
    std::function<void()> ShowWhy;

    void Edit1Change();
    void Edit1Exit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter from a field presses "OK" while it is enabled, default button or not.
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vornik::ui
