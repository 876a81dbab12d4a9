// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The save prompt: "Да" and "Нет" set SaveAnswer, "Отмена" means do not go on.
#include <QDialog>

namespace brenmar {
struct EditorState;
}  // namespace brenmar

namespace brenmar::ui {

class TForm9 : public QDialog {
    Q_OBJECT
public:
    enum Answer { Yes, No, Cancel };
    explicit TForm9(EditorState& state, QWidget* parent = nullptr);
    // Shows the prompt modally and returns the answer; closing it otherwise is "Отмена".
    Answer Ask();

private:
    EditorState& St;
    Answer answer_ = Cancel;
};

}  // namespace brenmar::ui
