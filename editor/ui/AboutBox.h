// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About box of the editor.
#include <QDialog>

namespace brenmar::ui {

class TForm11 : public QDialog {
    Q_OBJECT
public:
    explicit TForm11(QWidget* parent = nullptr);
};

}  // namespace brenmar::ui
