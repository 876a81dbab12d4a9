// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's windows, created once at start in a fixed order and living until the end, and
// the one model they all work on. Only the code that creates the windows (the program and its
// tests) sees them all here; each window is handed the few others it opens.
#include <memory>

#include "editor/model/EditorUI.h"
#include "editor/model/Model.h"

class QWidget;

namespace brenmar::ui {

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm6;
class TForm7;
class TForm9;
class TForm11;
class TVerifyWindow;

}  // namespace brenmar::ui

namespace brenmar::lingvar {
class TForm5;
class TFuzzy;
}  // namespace brenmar::lingvar

namespace brenmar::ui {

// The model's boxes, shown through the box wrapper over the main window.
class QtEditorUI : public IEditorUI {
public:
    QWidget* Parent = nullptr;
    void ShowMessage(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    void ShowError(const std::string& text) override;
};

// Every window, for the code that made them.
struct Forms {
    TForm1* Form1 = nullptr;
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;
    TForm4* Form4 = nullptr;
    lingvar::TForm5* Form5 = nullptr;
    TForm11* Form11 = nullptr;
    TForm6* Form6 = nullptr;
    TForm7* Form7 = nullptr;
    lingvar::TFuzzy* Fuzzy = nullptr;
    TForm9* Form9 = nullptr;
    TVerifyWindow* VerifyWindow = nullptr;
};

// The program-wide state and every window, in the order of creation. Only the main window is
// shown by the caller.
class EditorWindows {
public:
    explicit EditorWindows(common::Locale locale = {});
    ~EditorWindows();
    EditorWindows(const EditorWindows&) = delete;
    EditorWindows& operator=(const EditorWindows&) = delete;

    QtEditorUI UI;
    EditorState State;
    Forms F;
};

}  // namespace brenmar::ui
