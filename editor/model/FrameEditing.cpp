// SPDX-License-Identifier: GPL-3.0-or-later
// CurrentFrame is never null: the operations that take a frame out of the list leave either a
// frame of the list or a blank one behind.
#include "editor/model/FrameEditing.h"

#include <algorithm>
#include <utility>

#include "common/cp1251.h"

namespace brenmar {

using namespace common::literals;

// A class match does not end the search, since an instance of the same name may stand later in the
// list and outweighs it. Only an instance settles the answer at once.
FrameNameUse NameUse(const EditorState& state, std::string_view name) {
    const std::string upper = common::AnsiUpperCase(name);
    FrameNameUse use = FrameNameUse::Free;
    for (const auto& f : state.Frames) {
        if (common::AnsiUpperCase(f->Name) != upper) continue;
        if (f->Kind == fkInstance) return FrameNameUse::HasInstance;
        use = FrameNameUse::ClassOnly;
    }
    return use;
}

// Does not check the name; NameUse tells beforehand whether it may be taken. The list and
// CurrentFrame share one object, so an edit through either is seen in both. CurrentSlot is left as
// it was.
Ref<TFrame> AddFrame(EditorState& state, std::string name, FrameKind kind) {
    auto frame = std::make_shared<TFrame>();
    frame->Name = std::move(name);
    frame->Kind = kind;
    state.Frames.push_back(frame);
    state.CurrentFrame = frame;
    state.CurrentFrameIndex = static_cast<int>(state.Frames.size()) - 1;
    return frame;
}

bool ChooseFrame(EditorState& state, int index) {
    if (index < 0 || index >= static_cast<int>(state.Frames.size())) return false;
    state.CurrentFrame = state.Frames[static_cast<std::size_t>(index)];
    state.CurrentFrameIndex = index;
    return true;
}

// Ignores the kind. When a class and its instance share a name, the one standing first in the list
// is found.
int FindFrame(const EditorState& state, std::string_view name) {
    for (std::size_t i = 0; i < state.Frames.size(); ++i)
        if (common::AnsiSameText(state.Frames[i]->Name, name)) return static_cast<int>(i);
    return -1;
}

bool SetFrameKind(const EditorState& state, TFrame& frame, FrameKind kind) {
    const bool toInstance = kind == fkInstance;
    const std::string upper = common::AnsiUpperCase(frame.Name);
    // Only a change across the instance boundary can clash, so going between class and template
    // passes without a search. Turning class A into an instance fails if another instance is
    // called "a". The frame itself is excluded by address.
    const bool clash = toInstance != (frame.Kind == fkInstance) &&
                       std::any_of(state.Frames.begin(), state.Frames.end(), [&](const Ref<TFrame>& other) {
                           return other.get() != &frame && (other->Kind == fkInstance) == toInstance &&
                                  common::AnsiUpperCase(other->Name) == upper;
                       });
    if (clash) return false;
    frame.Kind = kind;
    return true;
}

bool RemoveCurrentFrame(EditorState& state) {
    if (state.CurrentFrameIndex >= 0 && state.CurrentFrameIndex < static_cast<int>(state.Frames.size()))
        state.Frames.erase(state.Frames.begin() + state.CurrentFrameIndex);
    // The slot may belong to the removed frame, and the shared reference would keep it current.
    state.CurrentSlot.reset();
    // Handled before the clamp, whose upper bound would be -1 for an empty list, below its lower
    // bound, which std::clamp does not allow.
    if (state.Frames.empty()) {
        state.CurrentFrameIndex = 0;
        state.CurrentFrame = std::make_shared<TFrame>();
        return false;
    }
    // After the erase the same index already names the following frame. Only the end needs
    // correcting: removing index 2 of three frames leaves two, and the index becomes 1.
    state.CurrentFrameIndex = std::clamp(state.CurrentFrameIndex, 0, static_cast<int>(state.Frames.size()) - 1);
    state.CurrentFrame = state.Frames[static_cast<std::size_t>(state.CurrentFrameIndex)];
    return true;
}

// Replaces only the list. CurrentFrame, CurrentFrameIndex and CurrentSlot keep their earlier
// values; ChooseFrame with index 0 makes the goal frame current.
void StartWithGoalFrame(EditorState& state) {
    auto goal = std::make_shared<TFrame>();
    goal->Name = "Цель"_cp;
    goal->Kind = fkClass;
    state.Frames = {goal};
}

Ref<TSlot> SlotAt(const TFrame& frame, int position) {
    if (position < 1 || position > static_cast<int>(frame.Slots.size())) return nullptr;
    return frame.Slots[static_cast<std::size_t>(position - 1)];
}

// With three slots, position 2 inserts before index 1 and position 4 inserts at the end, while 0
// or 9 is appended.
Ref<TSlot> InsertSlot(TFrame& frame, int position, std::string name) {
    auto slot = std::make_shared<TSlot>();
    slot->Name = std::move(name);
    slot->SlotType = stSymbolic;
    if (position >= 1 && position <= static_cast<int>(frame.Slots.size()) + 1)
        frame.Slots.insert(frame.Slots.begin() + (position - 1), slot);
    else
        frame.Slots.push_back(slot);
    return slot;
}

// The range ends at the count of slots, one less than InsertSlot takes. Only the frame is known
// here, so a CurrentSlot that refers to the removed slot is left to the caller.
bool RemoveSlot(TFrame& frame, int position) {
    if (position < 1 || position > static_cast<int>(frame.Slots.size())) return false;
    frame.Slots.erase(frame.Slots.begin() + (position - 1));
    return true;
}

}  // namespace brenmar
