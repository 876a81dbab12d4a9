// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rule browser: shows rule CurrentRuleNumber of Rules (none for 0), moves between rules,
// adds and deletes rules and their items, and opens the builder to add or change one.
#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace brenmar::ui {

struct Forms;

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(Forms& forms, QWidget* parent = nullptr);

    void ShowRule(int number);
    void FormActivate();
    void Button1Click();
    void Button2Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void TextListBox1Click();
    void TextListBox2Click();
    void TextListBox1DblClick();
    void TextListBox2DblClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void RunBuilder();
    void Select(QListWidget* list, bool conditions);
    void EditSelected(bool conditions);
    void DeleteSelected(QListWidget* list, bool conditions);

    Forms& F;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button9;
    QPushButton* Button8;
    QListWidget* TextListBox1;
    QListWidget* TextListBox2;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QPushButton* Button7;
    QPushButton* Button3;
};

}  // namespace brenmar::ui
