// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list of the knowledge base's linguistic variables: shows their names, the terms and scale
// of the one clicked, and hands a variable to the membership function editor.
#include <QDialog>

#include "editor/model/Model.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace brenmar::lingvar {

class TFuzzy;

class TForm5 : public QDialog {
    Q_OBJECT
public:
    TForm5(EditorState& state, TFuzzy& fuzzy, QWidget* parent = nullptr);
    Ref<TLingv> SelectedLingv;

    // The knowledge base was replaced: the variable clicked before is no longer there.
    void ModelReplaced();
    void FormActivate();
    void ListBox1Click();
    void ListBox2Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    EditorState& St;
    TFuzzy& Fuzzy;
    QListWidget* ListBox1;
    QListWidget* ListBox2;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
};

}  // namespace brenmar::lingvar
