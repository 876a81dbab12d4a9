// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ValueDialog: class TForm4, the value dialog, the engine's question about one slot.
// The value dialog: one question of the engine about one slot, reconfigured completely by every
// Ask. It only shows the question and returns the answer; what the answer does to the fact
// base is the engine's.
#include <QDialog>
#include <functional>

#include "common/locale.h"
#include "shell/model/ShellUI.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vornik::ui {

class TForm4 : public QDialog {
    Q_OBJECT
public:
    // screenWidth and screenHeight: the screen the dialog is sized for.
    TForm4(const common::Locale& locale, int screenWidth, int screenHeight, QWidget* parent = nullptr);

    ValueAnswer Ask(const ValueQuestion& question);
    // For the next Ask: a picture, clip or page is on view, the dialog goes to its left at the
    // viewer's top and height.
    void PlaceBesideViewer(int viewerTop, int viewerHeight);
    int DialogWidth() const { return screenWidth_ / 2 + 20; }

    // "Комментарий" shows this file's text; closing the dialog closes the comment too.
    std::function<void(const std::string& fileName)> ShowComment;
    std::function<void()> CloseComment;
    // "Почему?" shows why the open question is asked, the dialog staying open.
    std::function<void()> ShowWhy;

    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button1 = nullptr;  // "OK"
    QPushButton* Button2 = nullptr;  // "Отмена"
    QPushButton* Button3 = nullptr;  // "Комментарий"
    QPushButton* Button4 = nullptr;  // "Прервать"
    QPushButton* WhyButton = nullptr;  // "Почему?"
    std::string CommentFileName;
    bool NumericInput = false;

    void FormActivate();
    void ListBox1Click();
    void ListBox1DblClick();
    void Edit1Change();
    void Edit2Change();
    void EditExit(QLineEdit* edit);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter from a field presses "OK" while it is enabled, default button or not.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A number field's test: OK follows whether the text is a number; "Ошибка: неверный символ".
    void CheckNumber(QLineEdit* edit);
    void CloseWith(int result);

    common::Locale locale_;
    int screenWidth_, screenHeight_;
    int edit1Top_ = 373;
    bool beside_ = false;
    int besideTop_ = 0, besideHeight_ = 0;
};

}  // namespace vornik::ui
