// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TaskDialog: class TForm3, the task selection dialog (and the frame listing).
// The task selection dialog, which also serves the frame listing of the conclusion "fr": each
// use sets up caption, label and the controls it needs, so the two never disturb each other.
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace vornik::ui {

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // Modal choice among the goal names (cp1251); the chosen index, or none.
    std::optional<int> SelectTask(const std::vector<std::string>& names);
    // The listing of a frame, shown without modality.
    void ShowListing(const std::vector<std::string>& lines);

    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPlainTextEdit* RichEdit1 = nullptr;
    QPushButton* Button1 = nullptr;  // "OK"
    QPushButton* Button2 = nullptr;  // "Отмена"
    QPushButton* Button3 = nullptr;  // "Печать"

    void ListBox1Click();
    void ListBox1DblClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vornik::ui
