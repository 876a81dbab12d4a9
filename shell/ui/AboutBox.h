// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// AboutBox: class TForm11, the About box.
// The About box, shown without modality.
#include <QDialog>

class QLabel;
class QPushButton;

namespace vornik::ui {

class TForm11 : public QDialog {
    Q_OBJECT
public:
    explicit TForm11(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* ProductName = nullptr;
    QPushButton* OKButton = nullptr;  // "Отмена"
};

}  // namespace vornik::ui
