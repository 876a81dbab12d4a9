// SPDX-License-Identifier: GPL-3.0-or-later
// The operations the frame chooser and the frame editor perform on the frames: names shared by
// an instance and its frame only, indexes and positions at the edges, the last frame removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "common/cp1251.h"
#include "editor/model/FrameEditing.h"
#include "editor/model/Model.h"

namespace brenmar {
namespace {

using namespace common::literals;
using testing::EditorTest;

// Exercises the frame and slot operations on an EditorState built afresh for each test. The
// helpers build frames with named slots and reduce lists to their names, so a single comparison
// checks both content and order. Frame operations use indexes from 0 and keep CurrentFrame,
// CurrentFrameIndex and CurrentSlot in step with the list, while slot operations use positions
// from 1. Names are held in cp1251, so UTF-8 literals are converted before they reach the model.
Ref<TFrame> Frame(const std::string& name, FrameKind kind, std::vector<std::string> slots = {}) {
    auto frame = std::make_shared<TFrame>();
    frame->Name = name;
    frame->Kind = kind;
    for (const auto& s : slots) {
        auto slot = std::make_shared<TSlot>();
        slot->Name = s;
        slot->SlotType = stNumeric;
        frame->Slots.push_back(slot);
    }
    return frame;
}

std::vector<std::string> Names(const RefList<TFrame>& frames) {
    std::vector<std::string> out;
    for (const auto& f : frames) out.push_back(f->Name);
    return out;
}

std::vector<std::string> SlotNames(const TFrame& frame) {
    std::vector<std::string> out;
    for (const auto& s : frame.Slots) out.push_back(s->Name);
    return out;
}

class FrameEditingTest : public EditorTest {
protected:
    // "Болезнь" a class with its instance, "Шаблон" a template, "Врач" a class: indexes 0 to 3.
    void FourFrames() {
        // Only the list is replaced; CurrentFrame and CurrentFrameIndex keep what they had, so a
        // test that depends on them sets them itself.
        state.Frames = {Frame("Болезнь"_cp, fkClass), Frame("Болезнь"_cp, fkInstance), Frame("Шаблон"_cp, fkTemplate),
                        Frame("Врач"_cp, fkClass)};
    }
};

TEST_F(FrameEditingTest, NameUseIgnoresCaseCyrillicIncluded) {
    FourFrames();
    struct Case { const char* name; FrameNameUse use; };
    // "Болезнь" belongs to both a class and an instance, and the instance decides the answer. A
    // template counts as ClassOnly too, and "Врачи" is free because the whole name must match.
    const Case cases[] = {
        {"Болезнь", FrameNameUse::HasInstance}, {"БОЛЕЗНЬ", FrameNameUse::HasInstance},
        {"врач", FrameNameUse::ClassOnly},      {"шаблон", FrameNameUse::ClassOnly},
        {"Врачи", FrameNameUse::Free},          {"", FrameNameUse::Free},
    };
    for (const Case& c : cases) EXPECT_EQ(NameUse(state, common::Utf8ToCp1251Lossy(c.name)), c.use) << c.name;
    state.Frames.clear();
    EXPECT_EQ(NameUse(state, "Врач"_cp), FrameNameUse::Free);
}

TEST_F(FrameEditingTest, AddedFrameIsLastAndCurrent) {
    // The second round adds "Врач" although a class of that name exists: AddFrame itself accepts
    // the duplicate. The new index is 0 in the empty list and 4 after the four frames.
    for (bool empty : {true, false}) {
        state.Frames.clear();
        if (!empty) FourFrames();
        const Ref<TFrame> frame = AddFrame(state, "Врач"_cp, fkInstance);
        EXPECT_EQ(state.Frames.back(), frame);
        EXPECT_EQ(frame->Name, "Врач"_cp);
        EXPECT_EQ(frame->Kind, fkInstance);
        EXPECT_TRUE(frame->Slots.empty());
        EXPECT_EQ(state.CurrentFrame, frame);
        EXPECT_EQ(state.CurrentFrameIndex, static_cast<int>(state.Frames.size()) - 1);
    }
}

TEST_F(FrameEditingTest, ChoosingAndFindingFrames) {
    FourFrames();
    // FourFrames has not touched the current frame, so this is still the one of the fresh state,
    // with index 0. A refused choice must leave both as they are.
    const Ref<TFrame> before = state.CurrentFrame;
    for (int index : {-1, 4}) {
        EXPECT_FALSE(ChooseFrame(state, index)) << index;
        EXPECT_EQ(state.CurrentFrame, before);
        EXPECT_EQ(state.CurrentFrameIndex, 0);
    }
    for (int index : {3, 0, 2}) {
        EXPECT_TRUE(ChooseFrame(state, index));
        EXPECT_EQ(state.CurrentFrame, state.Frames[static_cast<std::size_t>(index)]);
        EXPECT_EQ(state.CurrentFrameIndex, index);
    }
    struct Case { const char* name; int index; };
    // Two frames match "БОЛЕЗНЬ", at 0 and 1, and the first is returned; -1 means no frame has the
    // name.
    for (const Case& c : {Case{"врач", 3}, Case{"БОЛЕЗНЬ", 0}, Case{"Шаблон", 2}, Case{"Нет такого", -1}})
        EXPECT_EQ(FindFrame(state, common::Utf8ToCp1251Lossy(c.name)), c.index) << c.name;
}

TEST_F(FrameEditingTest, KindChangeRefusedWhereTheNameWouldBeSharedTwice) {
    struct Case { int frame; FrameKind kind; bool set; };
    const Case cases[] = {
        // The class "Болезнь" cannot become a second instance; its instance not a second class.
        {0, fkInstance, false}, {1, fkClass, false}, {1, fkTemplate, false},
        // Between class and template the name stays shared by one instance and one frame.
        {0, fkTemplate, true}, {2, fkClass, true},
        // A name no other frame has takes any kind; a kind it has already is kept.
        {3, fkInstance, true}, {3, fkTemplate, true}, {1, fkInstance, true},
    };
    for (const Case& c : cases) {
        // The frames are rebuilt for each case, since a kind set by one case would change which
        // names count as shared in the next.
        FourFrames();
        TFrame& frame = *state.Frames[static_cast<std::size_t>(c.frame)];
        const FrameKind before = frame.Kind;
        // A refusal must leave the old kind in place, while setting the kind a frame already has
        // counts as success.
        EXPECT_EQ(SetFrameKind(state, frame, c.kind), c.set) << "frame " << c.frame << " kind " << int(c.kind);
        EXPECT_EQ(frame.Kind, c.set ? c.kind : before) << "frame " << c.frame << " kind " << int(c.kind);
    }
}

TEST_F(FrameEditingTest, RemovingTheCurrentFrame) {
    struct Case { int current; std::vector<std::string> left; int currentAfter; };
    const Case cases[] = {
        {0, {"Болезнь"_cp, "Шаблон"_cp, "Врач"_cp}, 0},
        {2, {"Болезнь"_cp, "Болезнь"_cp, "Врач"_cp}, 2},
        {3, {"Болезнь"_cp, "Болезнь"_cp, "Шаблон"_cp}, 2},
        // An index that names no frame removes nothing; the nearest frame becomes current.
        {4, {"Болезнь"_cp, "Болезнь"_cp, "Шаблон"_cp, "Врач"_cp}, 3},
        {7, {"Болезнь"_cp, "Болезнь"_cp, "Шаблон"_cp, "Врач"_cp}, 3},
        {-1, {"Болезнь"_cp, "Болезнь"_cp, "Шаблон"_cp, "Врач"_cp}, 0},
    };
    for (const Case& c : cases) {
        FourFrames();
        // Only the index is set, not CurrentFrame, so the index decides which frame goes. With 3
        // the last frame is removed and the index drops to 2; with 0 the next frame moves up and
        // the index stays.
        state.CurrentFrameIndex = c.current;
        state.CurrentSlot = std::make_shared<TSlot>();
        // The result tells whether frames are left, not whether one was removed: it is true for
        // index 7, which removes nothing, and false below once the list is empty.
        EXPECT_TRUE(RemoveCurrentFrame(state)) << "current " << c.current;
        EXPECT_EQ(Names(state.Frames), c.left) << "current " << c.current;
        EXPECT_EQ(state.CurrentSlot, nullptr);
        EXPECT_EQ(state.CurrentFrameIndex, c.currentAfter) << "current " << c.current;
        EXPECT_EQ(state.CurrentFrame, state.Frames.at(static_cast<std::size_t>(c.currentAfter))) << "current " << c.current;
    }
    state.Frames = {Frame("Врач"_cp, fkClass, {"Стаж"_cp})};
    state.CurrentFrameIndex = 0;
    state.CurrentFrame = state.Frames[0];
    EXPECT_FALSE(RemoveCurrentFrame(state));
    EXPECT_TRUE(state.Frames.empty());
    EXPECT_EQ(state.CurrentFrameIndex, 0);
    // With no frames left the current frame is an empty one outside the list rather than null, so
    // code that reads CurrentFrame still has an object. A second removal on the empty list keeps
    // it that way.
    ASSERT_NE(state.CurrentFrame, nullptr);
    EXPECT_TRUE(state.CurrentFrame->Name.empty() && state.CurrentFrame->Slots.empty());
    EXPECT_FALSE(RemoveCurrentFrame(state));
    EXPECT_NE(state.CurrentFrame, nullptr);
}

TEST_F(FrameEditingTest, NewBaseHasTheGoalFrameAlone) {
    FourFrames();
    // The four frames already present are replaced, not added to.
    StartWithGoalFrame(state);
    ASSERT_EQ(Names(state.Frames), (std::vector<std::string>{"Цель"_cp}));
    EXPECT_EQ(state.Frames[0]->Kind, fkClass);
    EXPECT_TRUE(state.Frames[0]->Slots.empty());
}

TEST_F(FrameEditingTest, SlotsByPosition) {
    const Ref<TFrame> frame = Frame("Врач"_cp, fkClass, {"a", "b", "c"});
    for (int position : {0, 4, -1}) EXPECT_EQ(SlotAt(*frame, position), nullptr) << position;
    // Position 1 is Slots[0], hence the subtraction; 0 and anything past the last slot give null.
    for (int position : {1, 2, 3}) EXPECT_EQ(SlotAt(*frame, position), frame->Slots[static_cast<std::size_t>(position - 1)]);
    EXPECT_EQ(SlotAt(TFrame{}, 1), nullptr);
}

TEST_F(FrameEditingTest, InsertedSlotIsSymbolicAndMovesLaterSlotsDown) {
    struct Case { int position; std::vector<std::string> slots; };
    // A position from 1 to 3 puts the new slot before the one now there: 2 gives a, new, b, c. Any
    // other position tried, 0 and 9 included, appends it.
    const Case cases[] = {
        {1, {"new", "a", "b", "c"}}, {2, {"a", "new", "b", "c"}}, {3, {"a", "b", "new", "c"}},
        {4, {"a", "b", "c", "new"}}, {0, {"a", "b", "c", "new"}}, {9, {"a", "b", "c", "new"}},
    };
    for (const Case& c : cases) {
        const Ref<TFrame> frame = Frame("Врач"_cp, fkClass, {"a", "b", "c"});
        const Ref<TSlot> slot = InsertSlot(*frame, c.position, "new");
        EXPECT_EQ(SlotNames(*frame), c.slots) << "position " << c.position;
        EXPECT_EQ(slot->SlotType, stSymbolic);
        EXPECT_EQ(slot->ValueCount, 0);
        // The returned pointer is the very slot held by the frame, present once, so changes made
        // through it reach the frame.
        EXPECT_EQ(std::count(frame->Slots.begin(), frame->Slots.end(), slot), 1);
    }
    TFrame empty;
    InsertSlot(empty, 1, "only");
    EXPECT_EQ(SlotNames(empty), (std::vector<std::string>{"only"}));
}

TEST_F(FrameEditingTest, RemovingASlotByPosition) {
    struct Case { int position; bool removed; std::vector<std::string> slots; };
    // Unlike insertion, removal does not fall back to the end: a position outside 1 to 3 returns
    // false and leaves the slots alone.
    const Case cases[] = {
        {1, true, {"b", "c"}}, {2, true, {"a", "c"}}, {3, true, {"a", "b"}},
        {0, false, {"a", "b", "c"}}, {4, false, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        const Ref<TFrame> frame = Frame("Врач"_cp, fkClass, {"a", "b", "c"});
        EXPECT_EQ(RemoveSlot(*frame, c.position), c.removed) << "position " << c.position;
        EXPECT_EQ(SlotNames(*frame), c.slots) << "position " << c.position;
    }
    TFrame empty;
    EXPECT_FALSE(RemoveSlot(empty, 1));
}

}  // namespace
}  // namespace brenmar
