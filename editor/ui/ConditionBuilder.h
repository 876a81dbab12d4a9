// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The condition and conclusion builder: composes one item of rule CurrentRuleNumber. The rule
// browser tells it what to build through BuilderForCondition and BuilderNewItem and reads
// BuilderAccepted afterwards.
#include <QDialog>

#include "editor/model/Model.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace brenmar::ui {

class TForm2;
class TForm3;

class TForm7 : public QDialog {
    Q_OBJECT
public:
    // form2 and form3 choose and edit a frame from the builder ("Фрейм").
    TForm7(EditorState& state, TForm2& form2, TForm3& form3, QWidget* parent = nullptr);

    bool BuilderForCondition = true;
    bool BuilderNewItem = true;
    bool BuilderAccepted = false;
    Ref<TFrame> BuilderFrame = std::make_shared<TFrame>();
    Ref<TSlot> BuilderSlot = std::make_shared<TSlot>();

    // The fields the rule browser sets before showing the builder.
    void SetFields(const std::string& subject, const std::string& relation, const std::string& value,
                   const std::string& certainty);

    void FormActivate();
    void TextListBox3Click();
    void TextListBox1Click();
    void TextListBox2Click();
    void ComboBox1Change();
    void ComboBox2Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    EditorState& St;
    TForm2& Form2;
    TForm3& Form3;
    QLineEdit* Edit1;
    QComboBox* ComboBox1;
    QLineEdit* Edit2;
    QListWidget* TextListBox3;
    QListWidget* TextListBox1;
    QListWidget* TextListBox2;
    QComboBox* ComboBox2;
    QLineEdit* Edit3;
    QPushButton* Button3;
    QPushButton* Button1;
    QPushButton* Button2;
};

}  // namespace brenmar::ui
