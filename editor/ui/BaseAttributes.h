// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The knowledge base attributes: title and owner. Used by "Новая" (modal, and then its "ОК"
// also makes the goal frame) and by "Реквизиты базы знаний" (without modality).
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace brenmar {
struct EditorState;
}  // namespace brenmar

namespace brenmar::ui {

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(EditorState& state, QWidget* parent = nullptr);
    // True while the dialog serves "Новая".
    bool ForNewBase = false;
    void FillFields();
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    EditorState& St;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* Button1;
};

}  // namespace brenmar::ui
