// The value menu is a fixed array: ValueCount entries from position 1 are the menu, the rest
// is unused and never read.
#include "editor/model/Model.h"

#include <utility>

#include "common/cp1251.h"

namespace brenmar {

using namespace common::literals;

bool InsertValue(IEditorUI& ui, TSlot& slot, int position, std::string text) {
    if (slot.ValueCount >= TSlot::MaxValues) {
        ui.ShowMessage("Слишком много значений у слота"_cp);
        return false;
    }
    if (position < 1 || position > slot.ValueCount + 1) return false;
    ++slot.ValueCount;
    for (int i = slot.ValueCount; i > position; --i) slot.Values(i) = std::move(slot.Values(i - 1));
    slot.Values(position) = std::move(text);
    return true;
}

void DeleteValue(TSlot& slot, int position) {
    if (position < 1 || position > slot.ValueCount) return;
    for (int i = position; i < slot.ValueCount; ++i) slot.Values(i) = std::move(slot.Values(i + 1));
    slot.Values(slot.ValueCount).clear();
    --slot.ValueCount;
}

EditorState::EditorState(IEditorUI& ui, common::Locale locale)
    : UI(ui),
      Locale(std::move(locale)),
      CurrentFrame(std::make_shared<TFrame>()),
      CurrentRule(std::make_shared<TRule>()),
      CurrentCondition(std::make_shared<TIf>()) {}

}  // namespace brenmar
