// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame editor: works on CurrentFrame itself, at CurrentFrameIndex of Frames, so every
// change is in the model at once. FrameDirty only records that editing commands were used since
// the last activation, "OK" or accepted prompt.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace brenmar {
struct EditorState;
}  // namespace brenmar

namespace brenmar::ui {

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(EditorState& state, QWidget* parent = nullptr);
    bool FrameDirty = false;

    void FormActivate();
    void TextListBox1Click();
    void TextListBox1DblClick();
    void TextListBox2Click();
    void TextListBox2DblClick();
    void Edit1Change();
    void Edit3Change();
    void FilenameEdit1Change();
    void ComboBox1Change(int index);
    void ComboBox2Change(int index);
    void ComboBox3Change(int index);
    void Button1Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void Button11Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    int SlotLine() const;   // selected line of the slot list, -1 for none
    int MenuLine() const;   // selected line of the menu list, -1 for none
    void EnableSlotControls(bool on);
    void ShowLingvarTerms(bool on);
    void PutBackAfterPrompt();
    void BrowseCommentFile();

    EditorState& St;
    QPushButton* Button10;
    QPushButton* Button8;
    QPushButton* Button9;
    QComboBox* ComboBox3;
    QListWidget* TextListBox1;
    QListWidget* TextListBox2;
    QComboBox* ComboBox1;
    QLineEdit* Edit3;
    QLineEdit* FilenameEdit1;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QLineEdit* Edit2;
    QComboBox* ComboBox2;
    QLineEdit* Edit1;
    QComboBox* ComboBox4;
    QPushButton* Button7;
    QPushButton* Button1;
    QPushButton* Button11;
};

}  // namespace brenmar::ui
