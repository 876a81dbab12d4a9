// SPDX-License-Identifier: GPL-3.0-or-later
// The program-wide state. CurrentFrame always refers to a live frame: the start-up frame owned
// here, or a frame of the knowledge base or the fact base that nobody has destroyed yet.
#include "shell/model/ShellState.h"

#include "common/files.h"

namespace vornik {

ShellState::ShellState(IShellUI& ui, const common::Clock& clock, common::Locale locale)
    : windows_(ui, FactBase), UI(windows_), Clock(clock), Locale(std::move(locale)), startFrame_(std::make_unique<TFrame>()) {
    const common::DateTime now = Clock.Now();
    startFrame_->Date = common::FormatDate(now, Locale);
    startFrame_->Time = common::FormatTime(now, Locale);
    CurrentFrame = startFrame_.get();
    FactBase.Context = NewContext(std::string());
}

std::string ShellState::Today() const { return common::FormatDate(Clock.Now(), Locale); }

std::string ShellState::NowTime() const { return common::FormatTime(Clock.Now(), Locale); }

std::unique_ptr<TFrame> ShellState::NewFrame() const {
    const common::DateTime now = Clock.Now();  // one reading, so date and time agree
    return std::make_unique<TFrame>(common::FormatDate(now, Locale), common::FormatTime(now, Locale));
}

std::unique_ptr<TSlot> ShellState::NewSlot() const {
    return std::make_unique<TSlot>(CurrentFrame->Date, CurrentFrame->Time);
}

tcontext* ShellState::NewContext(const std::string& goal) {
    auto c = std::make_unique<tcontext>();
    c->Goal = goal;
    contexts_.push_back(std::move(c));
    return contexts_.back().get();
}

void ShellState::ForgetCurrent() {
    CurrentFrame = startFrame_.get();
    CurrentSlot = nullptr;
}

std::string FactFileName(const std::string& kbFileName) { return common::ChangeFileExt(kbFileName, ".dtb"); }

std::string LingvarFileName(const std::string& kbFileName) { return common::ChangeFileExt(kbFileName, ".lvd"); }

}  // namespace vornik
