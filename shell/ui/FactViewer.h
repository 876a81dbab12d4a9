// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FactViewer: class TForm5, the fact base viewer.
// The fact base viewer: a snapshot of the fact frames as the fact file holds them, refilled by
// the main window's view commands; every deletion changes the list and the fact base together
// and is written through to the fact file at once.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "shell/model/ShellState.h"

class QFileDialog;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace vornik::ui {

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(ShellState& state, QWidget* parent = nullptr);

    // "Просмотр базы данных": shown without modality, the list refilled.
    void Fill();

    QListWidget* TextListBox1 = nullptr;
    QPushButton* Button1 = nullptr;  // "Удалить"
    QPushButton* Button2 = nullptr;  // "Удалить все"
    QPushButton* Button3 = nullptr;  // "Отмена"
    QPushButton* Button4 = nullptr;  // "Печать"
    QPushButton* Button5 = nullptr;  // "Сохранить в RTF"
    QPlainTextEdit* RichEdit1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;

    void FormActivate();
    void TextListBox1Click();
    void Button1Click();
    void DelOnClick();
    void Button3OnClick();
    void Button4Click();
    void Button5Click();

    // The fact file the print and RTF commands read: the one the facts are saved to.
    std::string FactFile() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool placed_ = false;
    // Reads FactFile into RichEdit1; false (with the reason shown) when it cannot be read.
    bool LoadFactFile(std::vector<std::string>& lines);
    void RunGuarded(const std::function<void()>& f);

    ShellState& state_;
};

// The cp1251 lines as an RTF document: code page 1251 declared, every byte above 127 written
// as its \'hh escape, backslash and braces escaped, one paragraph per line.
std::string RtfDocument(const std::vector<std::string>& lines);

}  // namespace vornik::ui
