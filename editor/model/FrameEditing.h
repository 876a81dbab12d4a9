// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the frame chooser and the frame editor do to the frames: frames made, chosen, given a
// kind and removed, slots put in and taken out. A name is shared only by an instance and the
// frame it is named after (compared ignoring case, Cyrillic included). Frame indexes count from
// 0 like CurrentFrameIndex, slot positions from 1; an index or position that names nothing
// changes nothing.
#include <string>
#include <string_view>

#include "editor/model/Model.h"

namespace brenmar {

// How a name for a new frame stands among the frames.
enum class FrameNameUse {
    Free,          // no frame has it
    ClassOnly,     // frames have it, none an instance: a new frame of that name is an instance
    HasInstance,   // an instance has it already: no new frame may take it
};
FrameNameUse NameUse(const EditorState& state, std::string_view name);

// Appends a frame and makes it current (CurrentFrame, CurrentFrameIndex).
Ref<TFrame> AddFrame(EditorState& state, std::string name, FrameKind kind);

// The frame at an index from 0 becomes current. False, and nothing changes, for any other index.
bool ChooseFrame(EditorState& state, int index);

// The index of the first frame with the name (ignoring case), -1 when none.
int FindFrame(const EditorState& state, std::string_view name);

// Gives the frame a kind, unless an instance would then share its name with another instance,
// or a class or template frame with another class or template frame: false then, and the kind
// stays.
bool SetFrameKind(const EditorState& state, TFrame& frame, FrameKind kind);

// Removes the frame at CurrentFrameIndex; the one after it becomes current, or the one before
// when it was the last (an index that names no frame removes nothing and the nearest frame
// becomes current). CurrentSlot is let go. With no frame left, a blank frame outside the list
// is current at index 0 and the result is false.
bool RemoveCurrentFrame(EditorState& state);

// The frames of a new base: the goal frame "Цель" alone.
void StartWithGoalFrame(EditorState& state);

// The slot at a position from 1 to the count of slots; null for any other position.
Ref<TSlot> SlotAt(const TFrame& frame, int position);

// Puts a new symbolic slot of that name at a position from 1 to the count of slots + 1, moving
// later slots down; any other position puts it at the end. The new slot.
Ref<TSlot> InsertSlot(TFrame& frame, int position, std::string name);

// Removes the slot at a position from 1 to the count of slots. True when one was removed.
bool RemoveSlot(TFrame& frame, int position);

}  // namespace brenmar
