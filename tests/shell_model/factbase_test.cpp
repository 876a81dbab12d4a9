// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestSupport.h"
#include "common/error.h"

namespace vornik {
namespace {

using testing::C;
using testing::Lines;

// Exercises the fact base through AddFact, FindFact, the viewer rows and the save and load path,
// comparing compact texts of frames and entries. Facts enter through AddFact, which also moves the
// shell's current frame and slot. Lookups use a certainty threshold that is both input and output,
// and MarkChanged followed by FlushFacts puts the same text in the fact file that FactsText
// returns. The tests share one shell state, a settable clock and a recording window from the base
// fixture. Loops that reuse that state must empty the facts and forget the current frame and slot
// before each case.
class FactBaseTest : public testing::ModelTest {
protected:
    // The fact file name is derived from KBFileName, so this makes FlushFacts write kb.dtb beside
    // it. AFailedSaveRaisesTheRunTimeErrorAndKeepsTheChange overrides it to make the write fail.
    FactBaseTest() { state.KBFileName = Path("kb.klb"); }

    TBaseOfFacts& facts() { return state.FactBase; }
    // Entries "name=value/certainty" of a fact frame, in slot order.
    static std::string Entries(const TFrame& f) {
        // Shows just the first value of each entry and leaves out type and date. An entry with no
        // values prints as "c=/100", the same as one holding an empty string, so tests that care
        // about the difference must look at Values.
        std::string out;
        for (const auto& s : f.Slots) {
            if (!out.empty()) out += ' ';
            out += s->Name + "=" + (s->Values.empty() ? "" : s->Values[0]) + "/" + std::to_string(s->Certainty);
        }
        return out;
    }
    // Gives frame names in list order, which is what lets a test see a frame move to the end.
    std::string Names() const {
        std::string out;
        for (const auto& f : state.FactBase.Facts) out += (out.empty() ? "" : " ") + f->Name;
        return out;
    }
};

TEST_F(FactBaseTest, ANewFrameTakesTheParentOfTheClassFrameAndBecomesCurrent) {
    // Four frames compete for the name p: a class frame with one parent, a template with another,
    // and a later class frame written as P. The parent expected below shows that the match ignores
    // case and that the last class frame wins over the earlier one.
    LoadKnowledgeLines(state, "kb.klb",
                       Lines({"Frame=Цель", "g", "EndF", "Frame=p", "Parent: старый", "EndF", "Frame(шаблон)=p",
                              "Parent: шаблон", "EndF", "Frame=P", "Parent: человек", "EndF"}));
    // Must precede AddFact, since the frame and its entry are stamped from the clock when they are
    // created. The single-digit month, day and hour check the zero padding: 2002, 4, 5 becomes
    // 05.04.2002.
    clock.Set({2002, 4, 5, 6, 7, 8});
    facts().AddFact("p", "t", stNumeric, "38", 90, true);
    ASSERT_EQ(facts().Facts.Count(), 1);
    const TFrame& f = *facts().Facts[0];
    EXPECT_EQ(f.Kind, fkFact);
    EXPECT_EQ(f.Parent, C("человек"));  // the last class frame of that name, templates aside
    EXPECT_EQ(f.Date, "05.04.2002");
    EXPECT_EQ(f.Slots[0]->Date, "05.04.2002");
    EXPECT_EQ(f.Slots[0]->Time, "06:07:08");
    EXPECT_EQ(f.Slots[0]->SlotType, stNumeric);
    EXPECT_TRUE(f.Slots[0]->Remembered);
    // Compares addresses, not contents: the current frame and slot point into the fact base
    // itself. That is why clearing the facts has to go together with ForgetCurrent.
    EXPECT_EQ(state.CurrentFrame, &f);
    EXPECT_EQ(state.CurrentSlot, f.Slots[0]);
}

TEST_F(FactBaseTest, ReplaceDecidesWhetherTheEarlierValueStays) {
    // Both cases add 38 and then 39 under one name and type. With replace the second call leaves
    // t=39 alone; without it both entries stay, oldest first.
    struct Case { bool replace; const char* entries; };
    const Case cases[] = {{true, "t=39/100"}, {false, "t=38/100 t=39/100"}};
    for (const Case& c : cases) {
        // Starts each case from nothing. Without ForgetCurrent the state would go on pointing at
        // the frame and slot just destroyed.
        facts().Facts.Clear();
        state.ForgetCurrent();
        facts().AddFact("p", "t", stNumeric, "38", 100, c.replace);
        // Kept as a bare address to ask about later. After a replacement the entry behind it is
        // gone, so it must not be dereferenced.
        const TSlot* first = facts().Facts[0]->Slots[0];
        facts().AddFact("p", "t", stNumeric, "39", 100, c.replace);
        ASSERT_EQ(facts().Facts.Count(), 1);
        EXPECT_EQ(Entries(*facts().Facts[0]), c.entries) << c.replace;
        // A replaced entry is no entry of the fact base any more (it is only compared, never read).
        EXPECT_EQ(facts().HoldsEntry(first), !c.replace) << c.replace;
        EXPECT_TRUE(facts().HoldsEntry(facts().Facts[0]->Slots[facts().Facts[0]->Slots.Count() - 1])) << c.replace;
        EXPECT_NE(state.CurrentSlot, nullptr);
        EXPECT_EQ(state.CurrentSlot->Name, "t");  // never a destroyed entry
    }
}

// Before the last call the frame holds t=a, u=x, t=b and the numeric t=1. Adding T=c as symbolic
// with replace walks past t=1, whose type differs, and removes t=b. The older t=a stays, the name
// matches regardless of case, and the new entry goes to the end with its name as given.
TEST_F(FactBaseTest, ReplaceRemovesOnlyTheLastEarlierEntryOfThatNameAndType) {
    facts().AddFact("p", "t", stSymbolic, "a", 100, false);
    facts().AddFact("p", "u", stSymbolic, "x", 100, false);
    facts().AddFact("p", "t", stSymbolic, "b", 100, false);
    facts().AddFact("p", "t", stNumeric, "1", 100, false);
    facts().AddFact("p", "T", stSymbolic, "c", 100, true);
    EXPECT_EQ(Entries(*facts().Facts[0]), "t=a/100 u=x/100 t=1/100 T=c/100");
}

TEST_F(FactBaseTest, TheSameValueAgainCombinesCertaintiesOutsideTheGoalFrame) {
    // Replace is true in each case, so these rows show where it does not apply: an equal value is
    // combined instead of replaced, and in the goal frame a differing certainty adds a second
    // entry.
    struct Case { const char* frame; std::uint8_t first, second; const char* entries; };
    // The results fit a + b - a*b/100, held to a byte. 60 and 50 give 110 - 30 = 80; 50 and 25
    // give 75 - 12.5 = 62.5, rounded to 62; 200 and 255 give 455 - 510 = -55, held at 0. Equal
    // certainties are left alone: 60 with 60 stays 60, not 84.
    const Case cases[] = {
        {"p", 60, 50, "t=x/80"},
        {"p", 60, 60, "t=x/60"},
        {"p", 50, 25, "t=x/62"},  // 62.5 rounds to even
        {"p", 200, 255, "t=x/0"},  // a byte cannot go below 0
        {"цель", 60, 50, "t=x/60 t=X/50"},
        {"Цель", 60, 60, "t=x/60"},  // the same solution is not repeated
    };
    for (const Case& c : cases) {
        facts().Facts.Clear();
        state.ForgetCurrent();
        facts().AddFact(C(c.frame), "t", stSymbolic, "x", c.first, true);
        // Passes the value in the other case, so the combined results also prove that values are
        // compared without regard to case. The entry keeps its first spelling, x.
        facts().AddFact(C(c.frame), "t", stSymbolic, "X", c.second, true);
        ASSERT_EQ(facts().Facts.Count(), 1) << c.frame;
        EXPECT_EQ(Entries(*facts().Facts[0]), c.entries) << c.frame << int(c.first) << int(c.second);
    }
}

TEST_F(FactBaseTest, AChangedFrameMovesToTheEnd) {
    facts().AddFact("a", "s", stSymbolic, "1", 100, true);
    facts().AddFact("b", "s", stSymbolic, "1", 100, true);
    facts().AddFact("c", "s", stSymbolic, "1", 100, true);
    facts().AddFact("a", "s", stSymbolic, "1", 100, true);  // nothing changes: stays
    EXPECT_EQ(Names(), "a b c");
    // Under the combining rule 100 with 50 gives 100 + 50 - 50 = 100 again, yet the frame still
    // moves. What counts is that the incoming certainty differs from the stored one, not that the
    // stored number ends up different.
    facts().AddFact("a", "s", stSymbolic, "1", 50, true);  // certainty changes: moves
    EXPECT_EQ(Names(), "b c a");
    facts().AddFact("b", "s", stSymbolic, "2", 100, true);  // a new value: moves
    EXPECT_EQ(Names(), "c a b");
}

TEST_F(FactBaseTest, GoalFrameDuplicatesAreScannedUntilOneTakesTheEntry) {
    // AddFactFrame appends a frame even when one of that name exists, which is how two goal frames
    // come about here. AddFact would reuse the first.
    facts().AddFactFrame(C("цель"), "");
    facts().AddFactFrame(C("цель"), "");
    // Fills the entry in by hand, so its type and certainty are the defaults of TSlot. They have
    // to equal the stSymbolic and 100 passed below, or the first frame would not count as already
    // holding this solution.
    facts().Facts[0]->Slots.Add(std::make_unique<TSlot>());
    facts().Facts[0]->Slots[0]->Name = "d";
    facts().Facts[0]->Slots[0]->Values = {"x"};
    // The first goal frame already says d = x with 100; the second one receives the entry.
    facts().AddFact(C("цель"), "d", stSymbolic, "x", 100, false);
    EXPECT_EQ(Entries(*facts().Facts[0]), "d=x/100");
    EXPECT_EQ(facts().Facts[0]->Slots.Count(), 1);
    // Still two frames: the search went on to the second goal frame instead of stopping at the
    // first or appending a third.
    ASSERT_EQ(facts().Facts.Count(), 2);
    EXPECT_EQ(facts().Facts[1]->Slots.Count(), 1);
}

// An instance frame comes from the knowledge base and lives in the same list as the facts. A new
// value for its slot therefore opens a separate fact frame behind it, and the 40 stays untouched
// even though replace is true.
TEST_F(FactBaseTest, InstanceFramesAreNeverChangedButAreConsulted) {
    LoadKnowledgeLines(state, "kb.klb",
                       Lines({"Frame=Цель", "g", "EndF", "Frame(экземпляр)=Пациент", "Возраст: (40)", "EndF"}));
    ASSERT_EQ(facts().Facts.Count(), 1);
    facts().AddFact(C("пациент"), C("возраст"), stSymbolic, "41", 100, true);
    ASSERT_EQ(facts().Facts.Count(), 2);
    EXPECT_EQ(facts().Facts[0]->Kind, fkInstance);
    EXPECT_EQ(Entries(*facts().Facts[0]), C("возраст=40/100"));
    EXPECT_EQ(facts().Facts[1]->Kind, fkFact);

    std::uint8_t min = 0;
    // Deliberately a type the slot does not have, so that the stSymbolic expected below can come
    // only from FindFact writing it.
    SlotType type = stDate;
    std::string value;
    ASSERT_TRUE(facts().FindFact(C("ПАЦИЕНТ"), C("Возраст"), min, type, value));
    EXPECT_EQ(value, "41");  // both frames qualify; the later one answers last
    EXPECT_EQ(min, 100);
    EXPECT_EQ(type, stSymbolic);

    // The file holds both frames; the viewer lists only the facts of the consultation.
    EXPECT_NE(facts().FactsText().find(C("возраст:(40)")), std::string::npos);
    EXPECT_EQ(facts().ViewerLines(), Lines({"Frame=пациент (12.03.2001,10:15:02)",
                                            "  возраст:(41) 100 (12.03.2001,10:15:02)", "EndF"}));
}

// Two rules work together. Inside a frame the oldest entry at or above the threshold is taken; its
// certainty then becomes the threshold for the following frames. An entry equal to the threshold
// still qualifies, so among equals the later frame answers.
TEST_F(FactBaseTest, FindFactRaisesTheThresholdFrameByFrame) {
    facts().AddFact("p", "s", stSymbolic, "a", 30, false);
    facts().AddFact("p", "s", stSymbolic, "b", 90, false);
    std::uint8_t min = 0;
    SlotType type = stSymbolic;
    std::string value;
    ASSERT_TRUE(facts().FindFact("p", "s", min, type, value));
    EXPECT_EQ(value, "a");  // the first qualifying entry of a frame wins
    EXPECT_EQ(min, 30);

    // Builds a second frame named p directly, because AddFact would have put the entry into the
    // existing one.
    facts().AddFactFrame("p", "");
    facts().Facts[1]->Slots.Add(std::make_unique<TSlot>());
    facts().Facts[1]->Slots[0]->Name = "s";
    facts().Facts[1]->Slots[0]->Certainty = 20;
    facts().Facts[1]->Slots[0]->Values = {"c"};
    // Reset before each lookup, since the previous call left its own result in min. With 50, the
    // first frame skips a (30), takes b (90) and raises the threshold to 90.
    min = 50;
    value.clear();
    ASSERT_TRUE(facts().FindFact("p", "s", min, type, value));
    EXPECT_EQ(value, "b");  // the later frame's entry is below the raised threshold
    EXPECT_EQ(min, 90);
    facts().Facts[1]->Slots[0]->Certainty = 95;
    min = 50;
    ASSERT_TRUE(facts().FindFact("p", "s", min, type, value));
    EXPECT_EQ(value, "c");  // it reaches it: the later frame answers
    EXPECT_EQ(min, 95);

    // One above the highest certainty present, 95. The three outputs get marker values first, to
    // show that a failed lookup writes to none of them.
    min = 96;
    value = "unchanged";
    type = stTime;
    EXPECT_FALSE(facts().FindFact("p", "s", min, type, value));
    EXPECT_EQ(value, "unchanged");
    EXPECT_EQ(min, 96);
    EXPECT_EQ(type, stTime);
}

// Replaced entries leave a slot's entries from either end; the lookup still takes the oldest
// entry that reaches the threshold. Each step: the fact added, then the threshold asked and the
// value expected ("" for none).
TEST_F(FactBaseTest, FindFactTakesTheOldestQualifyingEntryAfterReplacements) {
    // The steps build on one another, so their order matters. After the sixth, the entries are b
    // 40, d 60 and f 10, and threshold 65 finds none; adding g 80 and asking for 55 gives d,
    // because d is older than g although less certain.
    struct Step {
        const char* value;
        std::uint8_t certainty;
        bool replace;
        std::uint8_t threshold;
        const char* expected;
    };
    const Step steps[] = {
        {"a", 30, false, 0, "a"},
        {"b", 40, true, 0, "b"},   // a, the oldest and newest, replaced
        {"c", 20, false, 30, "b"},
        {"d", 60, true, 50, "d"},  // c, the newest, replaced: b, d
        {"e", 70, false, 0, "b"},
        {"f", 10, true, 65, ""},   // e replaced: b, d, f
        {"g", 80, false, 55, "d"},
    };
    for (const Step& st : steps) {
        facts().AddFact("p", "s", stSymbolic, st.value, st.certainty, st.replace);
        // A fresh copy for each step, as FindFact overwrites it with the certainty it found.
        std::uint8_t min = st.threshold;
        SlotType type = stSymbolic;
        std::string value;
        EXPECT_EQ(facts().FindFact("p", "s", min, type, value), *st.expected != 0) << st.value;
        EXPECT_EQ(value, st.expected) << st.value;
    }
}

// The starting values are arbitrary but not defaults, so an output that was reset would show up as
// well as one that was set.
TEST_F(FactBaseTest, FindFactOnAnEmptyBaseChangesNothing) {
    std::uint8_t min = 7;
    SlotType type = stLingvar;
    std::string value = "v";
    EXPECT_FALSE(facts().FindFact("p", "s", min, type, value));
    EXPECT_EQ(min, 7);
    EXPECT_EQ(type, stLingvar);
    EXPECT_EQ(value, "v");
}

// The viewer's facts: an instance frame (never listed), a frame of three entries whose middle
// value holds the characters the file puts around a value, and a frame of one entry.
class FactRowsTest : public FactBaseTest {
protected:
    FactRowsTest() { Fill(); }
    // Rebuilds the same facts for each deletion case. Pointers and rows taken before a call refer
    // to destroyed entries afterwards, so rows must be read again after it. The last fact added
    // leaves the entry d of the second fact frame as the current slot.
    void Fill() {
        state.ForgetCurrent();
        facts().Facts.Clear();
        LoadKnowledgeLines(state, "kb.klb",
                           Lines({"Frame=Цель", "g", "EndF", "Frame(экземпляр)=Пациент", "Возраст: (40)", "EndF"}));
        facts().AddFact(C("пациент"), "a", stSymbolic, "1", 100, false);
        facts().AddFact(C("пациент"), "b", stNumeric, "x:(y) 7 (z", 60, false);
        facts().AddFact(C("пациент"), "c", stSymbolic, "3", 90, false);
        facts().AddFact(C("другой"), "d", stSymbolic, "4", 100, false);
    }
    // The entries of every frame, "kind frame: entries" with ';' between frames.
    std::string Shape() const {
        std::string out;
        for (const auto& f : state.FactBase.Facts)
            out += std::string(out.empty() ? "" : "; ") + (f->Kind == fkFact ? "" : "instance ") + f->Name + ": " +
                   Entries(*f);
        return out;
    }
};

TEST_F(FactRowsTest, RowsTellTheFrameAndEntryOfEachViewerLine) {
    const std::vector<TFactRow> rows = facts().ViewerRows();
    std::vector<std::string> texts;
    for (const TFactRow& r : rows) texts.push_back(r.Text);
    EXPECT_EQ(texts, facts().ViewerLines());
    EXPECT_EQ(texts, Lines({"Frame=пациент (12.03.2001,10:15:02)", "  a:(1) 100 (12.03.2001,10:15:02)",
                            "  b(численный):(x:(y) 7 (z) 60 (12.03.2001,10:15:02)",
                            "  c:(3) 90 (12.03.2001,10:15:02)", "EndF", "Frame=другой (12.03.2001,10:15:02)",
                            "  d:(4) 100 (12.03.2001,10:15:02)", "EndF"}));
    // Index 0 is the instance frame, which gives no rows. The viewer's first frame is therefore
    // Facts[1].
    const TFrame* patient = facts().Facts[1];
    const TFrame* other = facts().Facts[2];
    struct Expected { TFactRow::Kind what; const TFrame* frame; const TSlot* slot; const char* name; const char* value; int certainty; };
    // Row numbers count header and end lines too: 0 to 4 belong to the first frame and 5 to 7 to
    // the second. Name, value and certainty come as separate fields because a value such as "x:(y)
    // 7 (z" could not be told apart reliably from the line's own punctuation.
    const Expected expected[] = {
        {TFactRow::Header, patient, nullptr, "", "", 0},
        {TFactRow::Entry, patient, patient->Slots[0], "a", "1", 100},
        {TFactRow::Entry, patient, patient->Slots[1], "b", "x:(y) 7 (z", 60},
        {TFactRow::Entry, patient, patient->Slots[2], "c", "3", 90},
        {TFactRow::End, patient, nullptr, "", "", 0},
        {TFactRow::Header, other, nullptr, "", "", 0},
        {TFactRow::Entry, other, other->Slots[0], "d", "4", 100},
        {TFactRow::End, other, nullptr, "", "", 0},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(rows[i].What, e.what) << i;
        EXPECT_EQ(rows[i].Frame, e.frame) << i;
        EXPECT_EQ(rows[i].FrameName, e.frame->Name) << i;
        EXPECT_EQ(rows[i].Slot, e.slot) << i;
        EXPECT_EQ(rows[i].SlotName, e.name) << i;
        EXPECT_EQ(rows[i].Value, e.value) << i;
        EXPECT_EQ(rows[i].Certainty, e.certainty) << i;
    }
}

TEST_F(FactRowsTest, DeletingARowTakesOutTheEntryOrFrameItStandsFor) {
    // Deleting the sole entry of a frame takes the frame with it, so row 6 reports Frame, not
    // Entry. An end line stands for nothing that can be deleted.
    struct Case {
        const char* what;
        int row;  // of ViewerRows as they are before the deletion
        TBaseOfFacts::Deleted done;
        const char* shape;
    };
    const std::string instance = C("instance пациент: возраст=40/100; ");
    const Case cases[] = {
        {"first entry", 1, TBaseOfFacts::Deleted::Entry, "пациент: b=x:(y) 7 (z/60 c=3/90; другой: d=4/100"},
        {"middle entry, separators in its value", 2, TBaseOfFacts::Deleted::Entry, "пациент: a=1/100 c=3/90; другой: d=4/100"},
        {"last entry", 3, TBaseOfFacts::Deleted::Entry, "пациент: a=1/100 b=x:(y) 7 (z/60; другой: d=4/100"},
        {"header", 0, TBaseOfFacts::Deleted::Frame, "другой: d=4/100"},
        {"end line", 4, TBaseOfFacts::Deleted::Nothing, "пациент: a=1/100 b=x:(y) 7 (z/60 c=3/90; другой: d=4/100"},
        {"a frame's only entry", 6, TBaseOfFacts::Deleted::Frame, "пациент: a=1/100 b=x:(y) 7 (z/60 c=3/90"},
    };
    for (const Case& c : cases) {
        Fill();
        TBaseOfFacts& f = facts();
        // Taken once and used for both deletions, so the second DeleteRow gets a row whose entry
        // or frame has already gone. It must notice that and answer Nothing.
        const std::vector<TFactRow> rows = f.ViewerRows();
        EXPECT_EQ(f.DeleteRow(rows[static_cast<std::size_t>(c.row)]), c.done) << c.what;
        EXPECT_EQ(Shape(), instance + C(c.shape)) << c.what;
        // What was deleted was written, and a row of it no longer deletes anything.
        f.FlushFacts();
        if (c.done != TBaseOfFacts::Deleted::Nothing) {
            EXPECT_EQ(ReadAll(Path("kb.dtb")), f.FactsText()) << c.what;
            EXPECT_EQ(f.DeleteRow(rows[static_cast<std::size_t>(c.row)]), TBaseOfFacts::Deleted::Nothing) << c.what;
            EXPECT_EQ(Shape(), instance + C(c.shape)) << c.what;
        }
        // A successful deletion clears the current slot even when another entry was deleted. When
        // nothing is deleted it remains d, the entry Fill added last.
        EXPECT_EQ(state.CurrentSlot, c.done == TBaseOfFacts::Deleted::Nothing ? f.Facts[2]->Slots[0] : nullptr) << c.what;
    }
}

TEST_F(FactBaseTest, SaveFactsWritesTheFactFileLayout) {
    facts().AddFact(C("пациент"), C("диагноз"), stSymbolic, C("грипп"), 80, true);
    // Moves the clock by 38 seconds between two facts of one frame. The expected text still gives
    // the second entry 10:15:02, so an entry added later carries the date and time of its frame;
    // the new frame x gets 10:15:40.
    clock.Set({2001, 3, 12, 10, 15, 40});
    facts().AddFact(C("пациент"), C("температура"), stNumeric, "38", 100, true);
    facts().AddFact("x", "l", stLingvar, "", 5, true);
    // AddFact stored one empty value; this removes even that. The line is still written with empty
    // parentheses, as "l(лп):() 5".
    facts().Facts[1]->Slots[0]->Values.clear();  // an entry without a value
    facts().AddFact("x", "d", stDate, "1.1.2000", 100, true);
    facts().AddFact("x", "t", stTime, "10:00", 100, true);
    facts().MarkChanged();
    facts().FlushFacts();
    const std::string expected = common::JoinCrLf(Lines({
        "Frame=пациент (12.03.2001,10:15:02)",
        "  диагноз:(грипп) 80 (12.03.2001,10:15:02)",
        "  температура(численный):(38) 100 (12.03.2001,10:15:02)",
        "EndF",
        "Frame=x (12.03.2001,10:15:40)",
        "  l(лп):() 5 (12.03.2001,10:15:40)",
        "  d(дата):(1.1.2000) 100 (12.03.2001,10:15:40)",
        "  t(время):(10:00) 100 (12.03.2001,10:15:40)",
        "EndF",
    }));
    EXPECT_EQ(ReadAll(Path("kb.dtb")), expected);
    EXPECT_EQ(facts().FactsText(), expected);
}

// The file is written in pieces; one frame's entries run across several of them, and a few
// frames follow, so a piece lost, doubled or cut anywhere shows.
TEST_F(FactBaseTest, ALargeFactBaseIsWrittenWholeAcrossItsPieces) {
    // Value lengths run from 0 to 36, so the lines differ in length and the breaks between pieces
    // fall at different points within a line.
    for (int i = 0; i < 6000; ++i) facts().AddFact("big", "s" + std::to_string(i), stSymbolic, std::string(i % 37, 'v'), 90, true);
    for (int f = 0; f < 3; ++f) facts().AddFact("f" + std::to_string(f), "x", stNumeric, "1", 100, true);
    facts().MarkChanged();
    facts().FlushFacts();
    const std::string text = facts().FactsText();
    // Guards the test itself: if the text shrank below 262144 bytes, it might no longer span
    // several pieces. The 6000 entries come to roughly 55 bytes each, about 330000 in all.
    ASSERT_GT(text.size(), 4 * 64 * 1024u);
    EXPECT_EQ(ReadAll(Path("kb.dtb")), text);
}

TEST_F(FactBaseTest, AFrameWithoutNameIsWrittenUnderTheContextsLastFrame) {
    tcontext context;
    context.FrameStack = {"first", "last"};
    // The fact base refers to this local object, so it has to exist whenever the text is produced.
    facts().Context = &context;
    facts().AddFactFrame("", "");
    EXPECT_EQ(facts().FactsText(), "Frame=last (12.03.2001,10:15:02)\r\nEndF\r\n");
}

TEST_F(FactBaseTest, ClearFactsLeavesAnEmptyFileAndAnEmptySolutionPane) {
    facts().AddFact("p", "s", stSymbolic, "a", 30, false);
    facts().MarkChanged();
    ui.Solutions = {"old"};
    // Clearing also writes: kb.dtb must exist afterwards with no content. The current frame is not
    // left null, while the current slot is.
    facts().ClearFacts();
    EXPECT_EQ(facts().Facts.Count(), 0);
    EXPECT_TRUE(ui.Solutions.empty());
    EXPECT_TRUE(common::FileExists(Path("kb.dtb")));
    EXPECT_EQ(ReadAll(Path("kb.dtb")), "");
    ASSERT_NE(state.CurrentFrame, nullptr);
    EXPECT_EQ(state.CurrentSlot, nullptr);
}

TEST_F(FactBaseTest, AFailedSaveRaisesTheRunTimeErrorAndKeepsTheChange) {
    state.KBFileName = Path("no/such/folder/kb.klb");
    facts().AddFact("p", "s", stSymbolic, "a", 30, false);
    facts().MarkChanged();
    // The error comes out of FlushFacts, the step that writes. The fact stays in memory, so a
    // failed write costs no data.
    EXPECT_THROW(facts().FlushFacts(), common::RunTimeError);
    EXPECT_EQ(facts().Facts.Count(), 1);
}

TEST_F(FactBaseTest, CompanionNamesReplaceOrAppendTheExtension) {
    struct Case { const char* kb; const char* dtb; const char* lvd; };
    // An extension is what follows a dot in the last path component. The dot in "dir.x/kb" belongs
    // to the folder, so the new extension is appended there; the upper-case KLB is replaced just
    // like klb.
    const Case cases[] = {{"a/kb.klb", "a/kb.dtb", "a/kb.lvd"},
                          {"kb", "kb.dtb", "kb.lvd"},
                          {"dir.x/kb", "dir.x/kb.dtb", "dir.x/kb.lvd"},
                          {"kb.KLB", "kb.dtb", "kb.lvd"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FactFileName(c.kb), c.dtb);
        EXPECT_EQ(LingvarFileName(c.kb), c.lvd);
    }
}

TEST_F(FactBaseTest, SavedFactsReadBackAsTheSameFacts) {
    LoadKnowledgeLines(state, "kb.klb",
                       Lines({"Frame=Цель", "g", "EndF", "Frame(экземпляр)=Больной", "Рост(численный): (180)", "EndF"}));
    facts().AddFact(C("больной"), C("температура"), stNumeric, "38,5", 100, true);
    clock.Set({2001, 3, 12, 11, 0, 0});
    // The value holds the brackets, semicolon, colon and spaces that could be mistaken for syntax
    // on reading. The facts below add the extremes: certainties 255 and 0, and a time with spaces
    // around it.
    facts().AddFact(C("больной"), C("кашель"), stSymbolic, C("Сухой; (сильный) [ночью] {x}:"), 63, true);
    facts().AddFact(C("цель"), C("диагноз"), stSymbolic, C("грипп"), 60, false);
    // A second certainty for the same solution, so the goal frame holds two equal values. Reading
    // back must keep both and not combine them.
    facts().AddFact(C("цель"), C("диагноз"), stSymbolic, C("грипп"), 50, false);
    facts().AddFact("t", "l", stLingvar, C("высокий"), 255, true);
    facts().AddFact("t", "when", stDate, "12.03.2001", 0, true);
    facts().AddFact("t", "at", stTime, " 10:00 ", 1, true);
    facts().MarkChanged();
    facts().FlushFacts();
    const std::string saved = facts().FactsText();

    RecordingUI ui2;
    // A clock nearly two decades away: the dates and times compared below can match only if they
    // were read from the file.
    common::FixedClock other{common::DateTime{2020, 1, 1, 0, 0, 0}};
    ShellState back(ui2, other);
    LoadKnowledgeFile(back, Path("kb.dtb"));
    ASSERT_EQ(back.FactBase.Facts.Count(), facts().Facts.Count());
    for (int i = 0; i < facts().Facts.Count(); ++i) {
        const TFrame& a = *facts().Facts[i];
        const TFrame& b = *back.FactBase.Facts[i];
        EXPECT_EQ(b.Name, a.Name);
        // Holds for the former instance frame as well. The file does not record the kind, so each
        // frame comes back as a fact.
        EXPECT_EQ(b.Kind, fkFact);
        EXPECT_EQ(b.Date, a.Date);
        EXPECT_EQ(b.Time, a.Time);
        ASSERT_EQ(b.Slots.Count(), a.Slots.Count()) << a.Name;
        for (int k = 0; k < a.Slots.Count(); ++k) {
            const TSlot& x = *a.Slots[k];
            const TSlot& y = *b.Slots[k];
            EXPECT_EQ(y.Name, x.Name);
            EXPECT_EQ(y.SlotType, x.SlotType) << x.Name;
            EXPECT_EQ(y.Values, x.Values) << x.Name;
            EXPECT_EQ(y.Certainty, x.Certainty) << x.Name;
            EXPECT_EQ(y.Date, x.Date) << x.Name;
            EXPECT_EQ(y.Time, x.Time) << x.Name;
        }
    }
    EXPECT_EQ(back.FactBase.FactsText(), saved);
    // The solutions of a fact file are not goals, and frames of a fact file are not knowledge.
    EXPECT_TRUE(back.GoalContexts.empty());
    EXPECT_TRUE(ui2.GoalItems.empty());
    EXPECT_EQ(back.KnowledgeBase.Frames.Count(), 0);
    // The message says that the frame "Цель" does not exist. A fact file brings no class frames,
    // so loading one reports this and still delivers its facts.
    EXPECT_EQ(ui2.Messages, Lines({"Ошибка: фрейм \"Цель\" не существует"}));
    // The facts read back are live facts: AddFact and FindFact work on them.
    std::uint8_t min = 0;
    SlotType type = stSymbolic;
    std::string value;
    ASSERT_TRUE(back.FactBase.FindFact(C("больной"), C("температура"), min, type, value));
    EXPECT_EQ(value, "38,5");
    EXPECT_EQ(type, stNumeric);
    back.FactBase.AddFact(C("больной"), C("температура"), stNumeric, "39", 100, true);
    // The count stays the same because AddFact found a frame of that name among those read back
    // and did not open a new one.
    EXPECT_EQ(back.FactBase.Facts.Count(), facts().Facts.Count());
}

TEST_F(FactBaseTest, FactLinesOfAnotherShapeAreReadAsSlotLines) {
    // Each entry departs from the written layout: no certainty, no date, no value, or a certainty
    // of 300, too large for a byte. None of the numbers is then used: b gets 100 and not 50, and d
    // gets 100 too. Entry a takes its date from the frame's header line.
    LoadKnowledgeLines(state, "facts.dtb",
                       Lines({"Frame=p (1.1.2001,10:00:00)", "  a:(x)", "  b:(y) 50", "  c", "  d:(z) 300 (2.2.2002,11:00:00)",
                              "EndF"}));
    ASSERT_EQ(facts().Facts.Count(), 1);
    const TFrame& f = *facts().Facts[0];
    EXPECT_EQ(Entries(f), "a=x/100 b=y/100 c=/100 d=z/100");
    EXPECT_EQ(f.Slots[0]->Date, "1.1.2001");
}

// A lookup before the replacement builds the table of live entries; the replaced entry leaves
// that table too, not only the lists.
TEST_F(FactBaseTest, AnEntryReplacedAfterALookupIsNotHeld) {
    facts().AddFact("p", "t", stNumeric, "38", 100, true);
    const TSlot* first = facts().Facts[0]->Slots[0];
    // This call is the lookup that has to come before the replacement. Without it the table would
    // be built afterwards, from lists the old entry had already left, and the case would go
    // untested.
    ASSERT_TRUE(facts().HoldsEntry(first));
    facts().AddFact("p", "t", stNumeric, "39", 100, true);
    EXPECT_EQ(Entries(*facts().Facts[0]), "t=39/100");
    EXPECT_FALSE(facts().HoldsEntry(first));
    EXPECT_TRUE(facts().HoldsEntry(facts().Facts[0]->Slots[0]));
}

}  // namespace
}  // namespace vornik
