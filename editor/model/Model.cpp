// SPDX-License-Identifier: GPL-3.0-or-later
// The value menu holds exactly ValueCount entries, at most TSlot::MaxValues of them.
#include "editor/model/Model.h"

#include <utility>

#include "common/cp1251.h"

namespace brenmar {

using namespace common::literals;

bool InsertValue(IEditorUI& ui, TSlot& slot, int position, std::string text) {
    // The limit is tested before the position, so a full menu shows the message even for a
    // position out of range.
    if (slot.ValueCount >= TSlot::MaxValues) {
        ui.ShowMessage("Слишком много значений у слота"_cp);
        return false;
    }
    if (position < 1 || position > slot.ValueCount + 1) return false;
    slot.values_.insert(slot.values_.begin() + (position - 1), std::move(text));
    // Raised only after the insertion has succeeded, so ValueCount matches the entries that
    // Values() can reach.
    ++slot.ValueCount;
    return true;
}

void DeleteValue(TSlot& slot, int position) {
    // Unlike insertion, ValueCount + 1 is refused here, and an empty menu refuses every position.
    if (position < 1 || position > slot.ValueCount) return;
    slot.values_.erase(slot.values_.begin() + (position - 1));
    --slot.ValueCount;
}

// The state keeps only a reference to ui, so ui must outlive it.
EditorState::EditorState(IEditorUI& ui, common::Locale locale)
    : UI(ui),
      Locale(std::move(locale)),
      CurrentFrame(std::make_shared<TFrame>()),
      CurrentRule(std::make_shared<TRule>()),
      CurrentCondition(std::make_shared<TIf>()) {}

}  // namespace brenmar
