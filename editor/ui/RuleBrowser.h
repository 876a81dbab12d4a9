// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rule browser: shows rule CurrentRuleNumber of Rules (none for 0), moves between rules,
// adds and deletes rules and their items, and opens the builder to add or change one.
#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace brenmar {
struct EditorState;
}  // namespace brenmar

namespace brenmar::ui {

class TForm7;

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(EditorState& state, QWidget* parent = nullptr);

    // The condition and conclusion builder it opens; set by the code that creates both, before
    // the browser is first shown.
    TForm7* Builder = nullptr;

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

    EditorState& St;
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
