// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TraceWindow: class TForm2, the trace window.
// The trace window: the engine appends lines, this window only shows, prints and clears them.
// It lives for the whole run and keeps its lines while hidden.
#include <QDialog>
#include <string_view>

class QPushButton;

namespace vornik::ui {

class TLineView;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    void AddLine(std::string_view cp1251);
    TLineView* RichEdit1 = nullptr;
    QPushButton* Button1 = nullptr;  // "Отмена"
    QPushButton* Button2 = nullptr;  // "Печать"
    QPushButton* Button3 = nullptr;  // "Очистить"

    void Button2Click();
    void Button3OnClick();
    void Button1Click();

protected:
    // The first showing takes the size and place the window had when it was last hidden.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool placed_ = false;
};

}  // namespace vornik::ui
