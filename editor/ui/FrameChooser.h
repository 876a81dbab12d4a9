// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame chooser: picks a frame of Frames or makes a new one with a name no frame has
// (compared ignoring case, Cyrillic included), or an instance named after a frame that has no
// instance of that name yet. Its results are FrameChosen, CurrentFrame and CurrentFrameIndex.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brenmar {
struct EditorState;
}  // namespace brenmar

namespace brenmar::ui {

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(EditorState& state, QWidget* parent = nullptr);
    bool FrameChosen = false;
    // Shows the chooser modally; true when a frame was chosen or made.
    bool Choose();

    void FormActivate();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    EditorState& St;
    QLabel* Label1;
    QComboBox* ComboBox1;
    QPushButton* Button3;
    QLabel* Label2;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;
};

}  // namespace brenmar::ui
