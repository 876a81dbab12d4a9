// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/EditorWindows.h"

#include "editor/lingvar/LingvarList.h"
#include "editor/lingvar/MembershipEditor.h"
#include "editor/ui/AboutBox.h"
#include "editor/ui/BaseAttributes.h"
#include "editor/ui/BaseCheck.h"
#include "editor/ui/ConditionBuilder.h"
#include "editor/ui/FrameChooser.h"
#include "editor/ui/FrameEditor.h"
#include "editor/ui/MainWindow.h"
#include "editor/ui/RuleBrowser.h"
#include "editor/ui/SavePrompt.h"
#include "editor/widgets/Boxes.h"
#include "editor/widgets/Settings.h"

// The icon lives in a static library: its resources are registered by hand, outside any namespace.
static void InitResources() { Q_INIT_RESOURCE(brenmar); }

namespace brenmar::ui {

// Parent is read at each call, so one QtEditorUI object can be handed to the model before the main
// window exists and still show its boxes over that window later.
void QtEditorUI::ShowMessage(const std::string& text) { Boxes::Message(Parent, text); }
void QtEditorUI::ShowWarning(const std::string& text) { Boxes::Warning(Parent, text); }
void QtEditorUI::ShowError(const std::string& text) { Boxes::Error(Parent, text); }

// UI is declared before State and so is constructed first, which lets State be built from it. The
// windows come after both, because each one that works on the model takes State by reference.
EditorWindows::EditorWindows(common::Locale locale) : State(UI, std::move(locale)) {
    InitResources();
    F.Form1 = new TForm1(State);
    // Set as soon as Form1 exists, so that a box raised while the other windows are being built
    // already has its parent.
    UI.Parent = F.Form1;
    F.Form2 = new TForm2(State, F.Form1);
    F.Form3 = new TForm3(State, F.Form1);
    F.Form4 = new TForm4(State, F.Form1);
    F.Fuzzy = new lingvar::TFuzzy(State, F.Form1);
    // TForm5 takes a reference to Fuzzy, so Fuzzy must be made first; Form7 needs Form2 and Form3
    // in the same way. Form6 is made before Form7 and gets it afterwards through Builder.
    F.Form5 = new lingvar::TForm5(State, *F.Fuzzy, F.Form1);
    F.Form11 = new TForm11(F.Form1);
    F.Form6 = new TForm6(State, F.Form1);
    F.Form7 = new TForm7(State, *F.Form2, *F.Form3, F.Form1);
    F.Form6->Builder = F.Form7;
    F.Fuzzy->AboutBox = F.Form11;
    F.Form9 = new TForm9(State, F.Form1);
    F.VerifyWindow = new TVerifyWindow(State, *F.Form6, *F.Form3, F.Form1);
    F.Form1->SetWindows({F.Form2, F.Form3, F.Form4, F.Form5, F.Form6, F.Form9, F.Form11, F.VerifyWindow});
    // The secondary windows come back where the user left them, within the screen; the save
    // prompt stays centred.
    for (QWidget* w : std::initializer_list<QWidget*>{F.Form2, F.Form3, F.Form4, F.Form5, F.Form11, F.Form6, F.Form7,
                                                      F.Fuzzy, F.VerifyWindow})
        KeepPlace(w);
    FitWhenShown(F.Form9);
    // Cleared last, so a freshly started editor counts as unmodified whatever building the windows
    // did to the flag.
    State.Modified = false;
}

// The other windows were given Form1 as parent, so Qt deletes them along with it. This body runs
// before the members are destroyed, so State and UI outlive the windows that refer to them.
EditorWindows::~EditorWindows() { delete F.Form1; }

}  // namespace brenmar::ui
