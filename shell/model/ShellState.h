#pragma once
// The shell's program-wide objects, made once by the front end and handed to the core.
// CurrentFrame never dangles: whoever destroys frames calls ForgetCurrent first.
#include <memory>
#include <string>
#include <vector>

#include "common/locale.h"
#include "shell/model/FactBase.h"
#include "shell/model/KBStruct.h"
#include "shell/model/ShellUI.h"

namespace vornik {

struct ShellState {
    ShellState(IShellUI& ui, const common::Clock& clock, common::Locale locale = {});
    ShellState(const ShellState&) = delete;
    ShellState& operator=(const ShellState&) = delete;

    IShellUI& UI;
    const common::Clock& Clock;
    common::Locale Locale;

    TKBase KnowledgeBase;
    TBaseOfFacts FactBase{*this};
    TFrame* CurrentFrame = nullptr;  // never null
    TSlot* CurrentSlot = nullptr;

    std::string KBFileName;
    std::string MainCaption;  // the main window caption as the core last set it
    bool HasLingvarSlots = false;
    std::vector<tcontext*> GoalContexts;  // not owning
    bool ContinueInference = true;

    // Today's date and the time now, as texts of the locale.
    std::string Today() const;
    std::string NowTime() const;
    // A frame dated now.
    std::unique_ptr<TFrame> NewFrame() const;
    // A slot dated from CurrentFrame.
    std::unique_ptr<TSlot> NewSlot() const;
    // A new context with the goal's name; the state keeps it alive for the whole run.
    tcontext* NewContext(const std::string& goal);
    // Points CurrentFrame at the start-up frame and clears CurrentSlot; called before frames die.
    void ForgetCurrent();

private:
    std::unique_ptr<TFrame> startFrame_;
    std::vector<std::unique_ptr<tcontext>> contexts_;
};

// The knowledge base loader: knowledge-base mode for names containing ".klb", fact-file mode
// for ".dtb". Reports problems through the UI and goes on; raises the run-time error for a
// certainty that is no whole number or out of 0..255 in a condition.
void LoadKnowledgeFile(ShellState& state, const std::string& fileName);
// The same over lines already read (fileName decides the mode and names the file in messages).
void LoadKnowledgeLines(ShellState& state, const std::string& fileName, const std::vector<std::string>& lines);

// Reads the ".lvd" companion of KBFileName into KnowledgeBase.Lingvars.
void LoadLingvar(ShellState& state);
void LoadLingvarLines(ShellState& state, const std::vector<std::string>& lines);

std::string FactFileName(const std::string& kbFileName);     // ".dtb" companion
std::string LingvarFileName(const std::string& kbFileName);  // ".lvd" companion

}  // namespace vornik
