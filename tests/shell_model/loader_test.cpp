// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "common/error.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace vornik {
namespace {

using testing::C;
using testing::Lines;

// Checks the loading of knowledge bases and fact files, from the text of a file to the frames,
// rules, sources and goals it leaves in the state. Tests call LoadKnowledgeFile when bytes,
// encodings or read errors matter, and LoadKnowledgeLines when only the meaning of the lines does;
// with the latter the given name still chooses the mode by its extension. Results are read from
// state, and what the user would see from the recording ui. A load can free the frames and rules
// of the one before, so pointers into the model are fetched again after each load.
class LoaderTest : public testing::ModelTest {
protected:
    // Loads lines in knowledge-base mode.
    void Load(const std::vector<std::string_view>& utf8, const std::string& name = "kb.klb") {
        LoadKnowledgeLines(state, name, Lines(utf8));
    }
    // Takes the name in UTF-8 and looks it up ignoring case, the last match winning. Null means
    // that no such frame exists. The list owns the frame, so the pointer must not be used after a
    // load that replaces the list.
    const TFrame* KBFrame(const std::string& utf8Name) const {
        int i = -1;
        return state.KnowledgeBase.Frames.Find(C(utf8Name), i) ? state.KnowledgeBase.Frames[i] : nullptr;
    }
    std::vector<std::string> Messages() const { return ui.Messages; }
};

// The small knowledge base of the file format's own example.
const std::vector<std::string_view> kExample = {
    "TITLE=Диагностика",
    "COMPANY=Кафедра",
    "",
    "Frame=Цель",
    "  Parent:",
    "  Диагноз: (грипп; ангина)",
    "EndF",
    "",
    "Frame=Больной",
    "  Parent: Человек",
    "  Температура [Какая у Вас температура?](численный): ()",
    "  Кашель [Есть ли кашель?] {kashel.txt}: (да; нет)",
    "EndF",
    "",
    "Rule 1",
    "  GT(Больной.Температура; 38)",
    "  EQ(Больной.Кашель; да)",
    "Do",
    "  =(Диагноз; грипп) 90",
    "EndR",
};

TEST_F(LoaderTest, ReadsTheExampleFileWithOneGoal) {
    const std::string path = Write("diag.klb", kExample);
    LoadKnowledgeFile(state, path);

    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(ui.Boxes.empty()) << ui.Boxes.front();
    EXPECT_EQ(ui.Caption, C("Экспертная система: Диагностика , Кафедра"));
    EXPECT_EQ(state.KnowledgeBase.Caption, ui.Caption);

    ASSERT_EQ(state.KnowledgeBase.Frames.Count(), 2);
    const TFrame* patient = KBFrame("больной");
    ASSERT_NE(patient, nullptr);
    EXPECT_EQ(patient->Name, C("больной"));
    EXPECT_EQ(patient->Parent, C("Человек"));
    // The headers of the example carry no date or time, so the frame gets the ones that
    // FrameHeaders also expects for headers without them.
    EXPECT_EQ(patient->Date, "12.03.2001");
    EXPECT_EQ(patient->Time, "10:15:02");
    ASSERT_EQ(patient->Slots.Count(), 2);
    const TSlot& t = *patient->Slots[0];
    EXPECT_EQ(t.Name, C("температура"));
    EXPECT_EQ(t.Question, C("Какая у Вас температура?"));
    EXPECT_EQ(t.SlotType, stNumeric);
    // "()" means that no value was given, which differs from a single empty value: SlotLines has
    // "( )" for that.
    EXPECT_TRUE(t.Values.empty());
    const TSlot& k = *patient->Slots[1];
    EXPECT_EQ(k.Name, C("кашель"));
    EXPECT_EQ(k.CommentFile, "kashel.txt");
    EXPECT_EQ(k.Values, Lines({"да", "нет"}));
    // A slot is remembered unless its line starts with a star.
    EXPECT_TRUE(k.Remembered);

    ASSERT_EQ(state.KnowledgeBase.Rules.Count(), 1);
    const TRule& r = *state.KnowledgeBase.Rules[0];
    EXPECT_EQ(r.Name, "1");
    ASSERT_EQ(r.Conditions.Count(), 2);
    EXPECT_EQ(r.Conditions[0]->Relation, ">");  // a word is kept as its sign
    EXPECT_EQ(r.Conditions[0]->Subject, C("больной.температура"));
    EXPECT_EQ(r.Conditions[0]->Value, "38");
    // The line has no number after its bracket, and a missing certainty counts as 100.
    EXPECT_EQ(r.Conditions[0]->Certainty, 100);
    ASSERT_EQ(r.Conclusions.Count(), 1);
    EXPECT_EQ(r.Conclusions[0]->Operation, "=");
    EXPECT_EQ(r.Conclusions[0]->Subject, C("диагноз"));
    EXPECT_EQ(r.Conclusions[0]->Value, C("грипп"));
    EXPECT_EQ(r.Conclusions[0]->Certainty, 90);

    // One goal: chosen at once.
    EXPECT_EQ(ui.GoalItems, Lines({"диагноз"}));
    EXPECT_EQ(ui.GoalLabel, C("Цель: диагноз"));
    EXPECT_EQ(ui.GoalText, C("диагноз"));
    EXPECT_FALSE(ui.GoalListEnabled);
    EXPECT_FALSE(ui.SelectGoalEnabled);
    ASSERT_EQ(state.GoalContexts.size(), 1u);
    EXPECT_EQ(state.GoalContexts[0]->Goal, C("диагноз"));
    // Pointers are compared here: the context in use must be the very object in the list, not an
    // equal copy.
    EXPECT_EQ(state.FactBase.Context, state.GoalContexts[0]);
    // The goal frame becomes the current one although another frame was read after it.
    EXPECT_EQ(state.CurrentFrame, KBFrame("цель"));
    EXPECT_EQ(state.CurrentSlot, KBFrame("цель")->Slots[0]);
    EXPECT_FALSE(state.HasLingvarSlots);
}

TEST_F(LoaderTest, UTF8AndOtherLineEndsReadTheSame) {
    // One text holds all three line ends: LF after the header, a lone CR after the slot and CR LF
    // at the end.
    const std::string utf8 = "Frame=Цель\n  Диагноз: (Грипп)\rEndF\r\n";
    const std::pair<const char*, std::string> files[] = {
        {"plain.klb", utf8}, {"bom.klb", "\xEF\xBB\xBF" + utf8}, {"cp.klb", C(utf8)}};
    for (const auto& [name, bytes] : files) {
        // The temporary stream is destroyed at the end of this statement, so the bytes are written
        // out and the file is closed before the loader opens it.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        // Emptied so that the goals checked below can come from this file only.
        ui.GoalItems.clear();
        LoadKnowledgeFile(state, Path(name));
        EXPECT_TRUE(ui.Boxes.empty()) << name;
        ASSERT_NE(KBFrame("цель"), nullptr) << name;
        EXPECT_EQ(KBFrame("цель")->Slots[0]->Values, Lines({"грипп"})) << name;
        EXPECT_EQ(ui.GoalItems, Lines({"диагноз"})) << name;
    }
    // A character cp1251 cannot hold is the run-time error, before anything is emptied.
    std::ofstream(Path("bad.klb"), std::ios::binary) << "Frame=\xE4\xB8\xAD\n";
    // The frame left by the last file of the loop must still be there afterwards, which shows that
    // the text is converted before the old model is dropped.
    EXPECT_THROW(LoadKnowledgeFile(state, Path("bad.klb")), common::RunTimeError);
    EXPECT_NE(KBFrame("цель"), nullptr);
}

TEST_F(LoaderTest, SeveralGoalsAreLeftToTheUser) {
    // Both values are chosen to differ from what a wrong outcome would leave: the label must stay
    // untouched, as no goal is chosen yet, while the button must be switched on.
    ui.GoalLabel = "as before";
    ui.SelectGoalEnabled = false;
    Load({"Frame=Цель", "Первая", "Вторая: (а)", "*Третья", "EndF"});
    EXPECT_TRUE(ui.Boxes.empty());
    EXPECT_EQ(ui.GoalItems, Lines({"первая", "вторая", "*третья"}));
    ASSERT_EQ(state.GoalContexts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(state.GoalContexts[i]->Goal, ui.GoalItems[i]);
    // With several goals the context in use is the last one registered, until the user picks
    // another.
    EXPECT_EQ(state.FactBase.Context, state.GoalContexts[2]);
    EXPECT_TRUE(ui.SelectGoalEnabled);
    EXPECT_EQ(ui.GoalLabel, "as before");
    EXPECT_TRUE(ui.GoalListEnabled);
    // The star is dropped from the slot after the goal was registered with it.
    const TSlot& third = *KBFrame("цель")->Slots[2];
    EXPECT_EQ(third.Name, C("третья"));
    EXPECT_FALSE(third.Remembered);
}

TEST_F(LoaderTest, MissingGoalFrameIsReportedAndTheBaseStaysLoaded) {
    // Starts as false so that a load without a goal frame can be seen not to switch it on.
    ui.SelectGoalEnabled = false;
    Load({"Frame=x", "a", "EndF"});
    EXPECT_EQ(Messages(), Lines({"Ошибка: фрейм \"Цель\" не существует"}));
    EXPECT_EQ(state.KnowledgeBase.Frames.Count(), 1);
    EXPECT_FALSE(ui.SelectGoalEnabled);
}

TEST_F(LoaderTest, MissingFileIsAWarningAndChangesNothing) {
    Load({"Frame=Цель", "a", "EndF"});
    ui.Boxes.clear();
    const std::string path = Path("absent.klb");
    LoadKnowledgeFile(state, path);
    EXPECT_EQ(ui.Boxes, std::vector<std::string>{"warning: " + C("Не найден файл ") + path + "!"});
    EXPECT_EQ(state.KnowledgeBase.Frames.Count(), 1);
}

// Read errors name the file and the system's reason, and change nothing: a folder is refused
// when opened, a file the system cannot read (the process's own memory at address 0 gives an
// input/output error) when read.
TEST_F(LoaderTest, UnreadableFileIsAWarningWithItsReasonAndChangesNothing) {
    Load({"Frame=Цель", "a", "EndF"});
    std::filesystem::create_directories(Path("folder.klb"));
    std::vector<std::pair<std::string, std::string>> cases = {{Path("folder.klb"), C("Это каталог")}};
    // This path exists only where the system has a /proc file system, so the case is added only
    // when it is found.
    if (std::filesystem::exists("/proc/self/mem")) cases.emplace_back("/proc/self/mem", C("Ошибка ввода-вывода"));
    for (const auto& [path, reason] : cases) {
        ui.Boxes.clear();
        LoadKnowledgeFile(state, path);
        EXPECT_EQ(ui.Boxes, std::vector<std::string>{"warning: " + C("Не удалось прочитать файл ") + path + ": " + reason});
        EXPECT_NE(KBFrame("цель"), nullptr) << path;
    }
}

// The file is read in blocks of 64 KB: whatever falls on a block's end (a line, a line end, a
// UTF-8 character) and whatever the last line ends with reads as in a file read whole.
TEST_F(LoaderTest, AFileReadInBlocksReadsAsAWhole) {
    // Has to equal the size of the loader's read block. With another size the cases would still
    // pass, but nothing would fall on a block's end any more.
    constexpr std::size_t kBlock = 64 * 1024;
    // Three blocks long, so wherever the slot line starts it fills whole blocks with no line end
    // in them. With an offset of 30 it starts at byte 65518 and covers the second, third and
    // fourth blocks entirely.
    const std::string longValue(3 * kBlock, 'z');
    // The example frame with a padding line before it, so that the byte at offset `at` of the
    // frame's text falls on the first block's end.
    auto text = [&](bool utf8, const std::string& eol, std::size_t at, bool lastEol) {
        const std::vector<std::string> utf8Lines = {"Frame=Цель", "  Диагноз: (Грипп; " + longValue + ")", "EndF"};
        std::string frame;
        // Every line but the last always gets a line end; the last gets one only when lastEol asks
        // for it.
        for (std::size_t i = 0; i < utf8Lines.size(); ++i)
            frame += (utf8 ? utf8Lines[i] : C(utf8Lines[i])) + (i + 1 < utf8Lines.size() || lastEol ? eol : "");
        // The padding and its line end take kBlock - at bytes together. For CR LF and an offset of
        // 0 that is 65534 letters and 2 bytes, so the frame opens the second block; with a larger
        // offset, byte number at of the frame is the first one after the block's end. The padding
        // stands outside any frame and must give neither a frame nor a message.
        const std::string pad = std::string(kBlock - at - eol.size(), 'x') + eol;
        return pad + frame;
    };
    struct Case { const char* what; std::string bytes; };
    // Offset 6, where the first Cyrillic letter starts. One more makes that letter the last byte
    // of the block in cp1251, but cuts its two bytes apart in UTF-8. In the same way, the size of
    // the header line plus 1 leaves CR in one block and LF in the next.
    const std::size_t cyrillic = std::string("Frame=").size();
    const Case cases[] = {
        {"CR LF", text(false, "\r\n", 0, true)},
        {"LF only", text(false, "\n", 0, true)},
        {"CR only", text(false, "\r", 0, true)},
        {"no line end after the last line", text(false, "\r\n", 0, false)},
        {"a line across four blocks", text(false, "\r\n", 30, true)},
        {"CR LF split by the block's end", text(false, "\r\n", C("Frame=Цель").size() + 1, true)},
        {"cp1251 letter as the block's last byte", text(false, "\r\n", cyrillic + 1, true)},
        {"UTF-8 letter split by the block's end", text(true, "\r\n", cyrillic + 1, true)},
        {"UTF-8 after a block of plain ASCII", text(true, "\n", 0, false)},
    };
    for (const Case& c : cases) {
        std::ofstream(Path("blocks.klb"), std::ios::binary | std::ios::trunc) << c.bytes;
        ui.Boxes.clear();
        ui.GoalItems.clear();
        LoadKnowledgeFile(state, Path("blocks.klb"));
        EXPECT_TRUE(ui.Boxes.empty()) << c.what << ": " << ui.Boxes.front();
        // Exactly one frame also shows that the load replaced the frame of the previous case.
        ASSERT_EQ(state.KnowledgeBase.Frames.Count(), 1) << c.what;
        const TFrame* goal = KBFrame("цель");
        ASSERT_NE(goal, nullptr) << c.what;
        ASSERT_EQ(goal->Slots.Count(), 1) << c.what;
        EXPECT_EQ(goal->Slots[0]->Values, (std::vector<std::string>{C("грипп"), longValue})) << c.what;
        EXPECT_EQ(ui.GoalItems, Lines({"диагноз"})) << c.what;
    }
}

// One slot line and what it must become. Texts are in UTF-8 and converted before the comparison,
// and the defaults stand for a plain slot, so a row names the last three fields only when they
// differ.
struct SlotCase {
    const char* line;
    const char* name;
    SlotType type;
    std::vector<std::string_view> values;
    bool remembered = true;
    const char* question = "";
    const char* comment = "";
};

TEST_F(LoaderTest, SlotLines) {
    // The parts of a line are a star, a name, a question in [], a comment file in {}, a type in ()
    // and, after a colon, the values in (). The colon inside "[Сколько: лет?]" must not start the
    // value part. In "(a;; b ;)" every ";" ends an entry and the rest is one more, giving "a", "",
    // "b" and "".
    const SlotCase cases[] = {
        {"Возраст(численный): ()", "возраст", stNumeric, {}},
        {"Цвет: (Красный; Зелёный)", "цвет", stSymbolic, {"красный", "зелёный"}},
        {"Вес(number)", "вес", stSymbolic, {}},  // English words need a value part
        {"Вес(number): (5)", "вес", stNumeric, {"5"}},
        {"Рост(лп)", "рост", stLingvar, {}},
        {"Рост(LV): ( Высокий )", "рост", stLingvar, {"высокий"}},
        {"День(дата)", "день", stDate, {}},
        {"День(date): ()", "день", stDate, {}},
        {"Час(ВРЕМЯ)", "час", stTime, {}},
        {"Час(time): ()", "час", stTime, {}},
        {"Тип(символьный): (x)", "тип", stSymbolic, {"x"}},
        {"Просто имя", "просто имя", stSymbolic, {}},
        {"Имя: без скобок", "имя", stSymbolic, {}},  // a value part without brackets gives nothing
        {"*Скрытый", "скрытый", stSymbolic, {}, false},
        {"*Скрытый(численный)", "скрытый", stNumeric, {}, false},
        {"*Скрытый: (a; b)", "скрытый", stSymbolic, {"a", "b"}, false},
        {"Один: (x)", "один", stSymbolic, {"x"}},
        {"Пусто: ( )", "пусто", stSymbolic, {""}},  // one character between the brackets
        {"Пусто: ()", "пусто", stSymbolic, {}},
        {"Меню: (a;; b ;)", "меню", stSymbolic, {"a", "", "b", ""}},  // empty entries are kept
        {"Меню: (a; b", "меню", stSymbolic, {"a", ""}},  // no closer: the last entry is empty
        {"Вопрос [Сколько: лет?] {age.htm}(численный): (1; 2)", "вопрос", stNumeric, {"1", "2"}, true,
         "Сколько: лет?", "age.htm"},
        {"Q [ Как? ]", "q", stSymbolic, {}, true, "Как?"},
        {"Q ]x[ y", "q ]x[ y", stSymbolic, {}, true, ""},  // "]" before "[": nothing is cut
    };
    for (const SlotCase& c : cases) {
        ui.Boxes.clear();
        // There is no goal frame here, so the boxes are not checked: the complaint about it is
        // covered by other tests.
        LoadKnowledgeLines(state, "kb.klb", {C("Frame=x"), C(c.line), C("EndF")});
        const TFrame* f = KBFrame("x");
        ASSERT_NE(f, nullptr) << c.line;
        ASSERT_EQ(f->Slots.Count(), 1) << c.line;
        const TSlot& s = *f->Slots[0];
        EXPECT_EQ(s.Name, C(c.name)) << c.line;
        EXPECT_EQ(s.SlotType, c.type) << c.line;
        std::vector<std::string> values;
        for (auto v : c.values) values.push_back(C(v));
        EXPECT_EQ(s.Values, values) << c.line;
        EXPECT_EQ(s.Remembered, c.remembered) << c.line;
        EXPECT_EQ(s.Question, C(c.question)) << c.line;
        EXPECT_EQ(s.CommentFile, C(c.comment)) << c.line;
        EXPECT_EQ(state.HasLingvarSlots, c.type == stLingvar) << c.line;
        // Put back by hand, so that a row with a stLingvar slot cannot affect the check of the
        // next one.
        state.HasLingvarSlots = false;
    }
}

TEST_F(LoaderTest, ParentAndOwnerLinesAreNotSlots) {
    // Two lines set the parent here, and the later one wins: "(x)" replaces the name read before
    // it. Keywords are found in any case, as OWNER shows.
    Load({"Frame=Цель", "x", "EndF", "Frame=a", "  Parent: Родитель", "OWNER: Кто-то", "Фамилия (parentname): (x)", "EndF"});
    const TFrame* a = KBFrame("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Parent, "(x)");  // the word "parent" anywhere makes a parent line
    EXPECT_EQ(a->Owner, C("Кто-то"));
    EXPECT_EQ(a->Slots.Count(), 0);
}

// One line inside rule 7 and what it must become. The flag condition says which side of "do" the
// line stands on, and kept is false when the line is reported and dropped, in which case the
// fields between are not compared.
struct RuleCase {
    const char* line;
    bool condition;
    const char* relation;
    const char* subject;
    const char* value;
    int certainty;
    std::vector<std::string_view> messages;
    bool kept = true;
};

TEST_F(LoaderTest, ConditionAndConclusionLines) {
    // A line is cut at its first "(", its ";" and its last ")", and a number after that is the
    // certainty. In "gt(x; ((a+b)*2)) 5" this leaves "((a+b)*2)" and 5. Without a closer, as in
    // "eq(x; 5", the value comes out empty and 5 is taken as the certainty. A line without ";" is
    // dropped, while one with an empty subject or value is reported and still kept.
    const RuleCase cases[] = {
        {"GT(Больной.Температура; 38) 70", true, ">", "больной.температура", "38", 70, {}},
        {"gt(x; ((a+b)*2)) 5", true, ">", "x", "((a+b)*2)", 5, {}},  // up to the last ")"
        {"VeryLongRelation(x; 1)", true, "verylon", "x", "1", 100, {}},
        // A condition's relation is kept in its one form, its sign; a conclusion's operation as written.
        {" Ne (x; 1)", true, "<>", "x", "1", 100, {}},
        {"LT(x; 1)", true, "<", "x", "1", 100, {}},
        {"In(x; y)", true, "in", "x", "y", 100, {}},
        {"=(x; 1)", true, "=", "x", "1", 100, {}},
        {"EQ(x; 1)", false, "eq", "x", "1", 100, {}},
        {"GT(x; 1)", false, "gt", "x", "1", 100, {}},
        {"EQUALS(x; 1)", true, "equals", "x", "1", 100, {}},
        {"=(Диагноз; Грипп) 90", false, "=", "диагноз", "грипп", 90, {}},
        {"=(x; y) A", false, "=", "x", "y", 100, {}},  // a conclusion certainty that is no number
        {"=(x; y)", false, "=", "x", "y", 100, {}},
        {"eq(x y)", true, "", "", "", 0, {"Ошибка в условии правила 7 в строке: eq(x y)"}, false},
        {"eq(x y)", false, "", "", "", 0, {"Ошибка в заключении правила 7 в строке: eq(x y)"}, false},
        {"eq(; y)", true, "=", "", "y", 100, {"Ошибка в условии правила 7 в строке: eq(; y)"}},
        {"eq(x; )", true, "=", "x", "", 100, {"Ошибка в условии правила 7"}},
        {"eq(x; )", false, "eq", "x", "", 100, {"Ошибка в заключении правила 7 в строке: eq(x; )"}},
        {"eq(x; 5", true, "=", "x", "", 5,
         {"Ошибка в условии правила 7 в строке: eq(x; 5", "Ошибка в условии правила 7"}},
        {"eq;x(y)", true, "eq;x", "", "x(y", 100, {"Ошибка в условии правила 7 в строке: eq;x(y)"}},
    };
    for (const RuleCase& c : cases) {
        ui.Boxes.clear();
        ui.Messages.clear();
        const std::string body = C(c.line);
        // The goal frame is there so that no message about a missing one joins the list, which is
        // compared as a whole.
        std::vector<std::string> lines = Lines({"Frame=цель", "g", "EndF", "Rule 7"});
        // Lines before "do" are conditions and lines after it are conclusions, so this one word
        // moves the tested line to the other side.
        if (!c.condition) lines.push_back("do");
        lines.push_back(body);
        lines.push_back("endr");
        LoadKnowledgeLines(state, "kb.klb", lines);
        std::vector<std::string> messages;
        for (auto m : c.messages) messages.push_back(C(m));
        EXPECT_EQ(Messages(), messages) << c.line;
        ASSERT_EQ(state.KnowledgeBase.Rules.Count(), 1) << c.line;
        const TRule& r = *state.KnowledgeBase.Rules[0];
        const int count = c.condition ? r.Conditions.Count() : r.Conclusions.Count();
        ASSERT_EQ(count, c.kept ? 1 : 0) << c.line;
        // A dropped line leaves an empty list, so entry 0 must not be touched below.
        if (!c.kept) continue;
        // If the two branches differ in type, the choice makes a temporary string; binding it to a
        // const reference keeps it alive to the end of this pass.
        const std::string& relation = c.condition ? r.Conditions[0]->Relation : r.Conclusions[0]->Operation;
        const std::string& subject = c.condition ? r.Conditions[0]->Subject : r.Conclusions[0]->Subject;
        const std::string& value = c.condition ? r.Conditions[0]->Value : r.Conclusions[0]->Value;
        const int certainty = c.condition ? r.Conditions[0]->Certainty : r.Conclusions[0]->Certainty;
        EXPECT_EQ(relation, C(c.relation)) << c.line;
        EXPECT_EQ(subject, C(c.subject)) << c.line;
        EXPECT_EQ(value, C(c.value)) << c.line;
        EXPECT_EQ(certainty, c.certainty) << c.line;
    }
}

TEST_F(LoaderTest, RuleNamesAreTheTextAfterTheFirstE) {
    // The name is whatever follows the first Latin "e" of the header, with outer spaces cut and
    // letters made small. A bare "Rule" has nothing after it and gives an empty name, yet the rule
    // is still added.
    const std::pair<const char*, const char*> cases[] = {
        {"Rule 12", "12"}, {"Rule A5", "a5"}, {"RULE  Первое", "первое"}, {"Rule Правило", "правило"}, {"Rule", ""}};
    for (const auto& [header, name] : cases) {
        LoadKnowledgeLines(state, "kb.klb", {C(header), "endr"});
        ASSERT_EQ(state.KnowledgeBase.Rules.Count(), 1) << header;
        EXPECT_EQ(state.KnowledgeBase.Rules[0]->Name, C(name)) << header;
    }
}

TEST_F(LoaderTest, BadConditionCertaintyStopsTheLoadKeepingWhatWasRead) {
    struct Case { const char* line; bool condition; };
    // A certainty must fit 0 to 255, so 256 and negative numbers fail on both sides of "do". A
    // text such as "A" fails only in a condition; ConditionAndConclusionLines has the same text in
    // a conclusion, where it counts as 100.
    const Case cases[] = {{"eq(x; 1) A", true}, {"eq(x; 1) 256", true}, {"eq(x; 1) -1", true},
                          {"eq(x; 1) 1.5", true}, {"=(x; 1) 256", false}, {"=(x; 1) -3", false}};
    for (const Case& c : cases) {
        ui.Boxes.clear();
        std::vector<std::string> lines = Lines({"Frame=Цель", "g", "EndF", "Rule 1", "do", "=(a; b)", "endr", "Rule 2"});
        if (!c.condition) lines.push_back("do");
        lines.push_back(c.line);
        lines.push_back("endr");
        lines.push_back("Rule 3");  // never reached, so no end-of-file message either
        EXPECT_THROW(LoadKnowledgeLines(state, "kb.klb", lines), common::RunTimeError) << c.line;
        EXPECT_EQ(state.KnowledgeBase.Frames.Count(), 1) << c.line;
        // Rule 1 was closed by its "endr" before the error and stays. Rule 2 was still open, so it
        // is not added.
        ASSERT_EQ(state.KnowledgeBase.Rules.Count(), 1) << c.line;
        EXPECT_EQ(state.KnowledgeBase.Rules[0]->Name, "1");
        EXPECT_TRUE(ui.Boxes.empty()) << c.line;
        EXPECT_EQ(ui.GoalLabel, "") << "the goal check does not run";
        // Even when the load ends by an exception, the state must be left with a frame to stand
        // on.
        EXPECT_NE(state.CurrentFrame, nullptr);
    }
}

TEST_F(LoaderTest, BoundaryCertaintiesAreAccepted) {
    // 0 and 255 are the two ends of the allowed range, and both belong to it on either side of
    // "do".
    Load({"Rule 1", "eq(x; 1) 0", "eq(x; 1) 255", "do", "=(x; 1) 255", "=(x; 1) 0", "endr"});
    const TRule& r = *state.KnowledgeBase.Rules[0];
    EXPECT_EQ(r.Conditions[0]->Certainty, 0);
    EXPECT_EQ(r.Conditions[1]->Certainty, 255);
    EXPECT_EQ(r.Conclusions[0]->Certainty, 255);
    EXPECT_EQ(r.Conclusions[1]->Certainty, 0);
}

TEST_F(LoaderTest, KeywordsInTheWrongPlaceAreReportedAndReadFurther) {
    struct Case {
        std::vector<std::string_view> lines;
        std::vector<std::string_view> messages;
    };
    // The message gives the keyword in small letters, not the line, and the start of the line is
    // enough: "Framework" is reported as "frame". The line is then still read as ordinary content
    // of the open block, which is why "EndF" inside a rule brings a second message about a bad
    // condition.
    const Case cases[] = {
        // EndF inside a rule becomes a condition without ";".
        {{"Rule 1", "EndF", "endr"}, {"Не там: endf", "Ошибка в условии правила 1 в строке: EndF"}},
        {{"Frame=a", "title", "EndF"}, {"Не там: title"}},
        {{"Frame=a", "company: (x)", "EndF"}, {"Не там: company"}},
        {{"Frame=a", "Framework", "EndF"}, {"Не там: frame"}},
        {{"Frame=a", "ends", "EndF"}, {"Не там: ends"}},
        {{"Source=a", "source", "endf", "ends"}, {"Не там: source", "Не там: endf"}},
        {{"endf", "ends", "endr", "do"}, {"Не там: endf", "Не там: ends", "Не там: endr", "Не там: do"}},
        {{"Rule 1", "rule(x; y)", "endr"}, {"Не там: rule"}},
        {{"Rule 1", "do", "frame(x; y) 5", "endr"}, {"Не там: frame"}},
    };
    for (const Case& c : cases) {
        ui.Messages.clear();
        // A complete goal frame comes first, so that the messages can only be about the lines of
        // the case.
        std::vector<std::string> lines = Lines({"Frame=Цель", "g", "EndF"});
        for (auto l : c.lines) lines.push_back(C(l));
        LoadKnowledgeLines(state, "kb.klb", lines);
        std::vector<std::string> expected;
        for (auto m : c.messages) expected.push_back(C(m));
        EXPECT_EQ(Messages(), expected) << *c.lines.begin();
    }
    // The misplaced lines still land where the later tests put them.
    Load({"Frame=Цель", "g", "EndF", "Frame=a", "Framework: (x)", "EndF", "Rule 1", "rule(x; y)", "endr"});
    ASSERT_NE(KBFrame("a"), nullptr);
    // Reported as misplaced and still stored as a slot under its whole name, not under the keyword
    // it starts with.
    EXPECT_EQ(KBFrame("a")->Slots[0]->Name, "framework");
    EXPECT_EQ(state.KnowledgeBase.Rules[0]->Conditions[0]->Relation, "rule");
}

TEST_F(LoaderTest, FrameHeaders) {
    struct Case {
        const char* header;
        const char* fileName;
        const char* name;
        FrameKind kind;
        bool inFacts;
        std::vector<std::string_view> messages;
        const char* date = "12.03.2001";
        const char* time = "10:15:02";
    };
    // The word in brackets and the extension decide together. "Frame(instance)" is an instance
    // among the facts under .klb, a fact under .dtb and a plain class among the frames under .txt.
    // The date and time are cut at the comma and not checked for sense, so "1.2.3" and "4:5" are
    // kept; without a comma, "(only)" becomes the time and the date is empty.
    const Case cases[] = {
        {"Frame(instance)=Пациент", "kb.klb", "пациент", fkInstance, true, {}},
        {"Frame(Экземпляр)=Пациент", "kb.klb", "пациент", fkInstance, true, {}},
        {"Frame(шаблон)=Т", "kb.klb", "т", fkTemplate, false, {}},
        {"Frame(TEMPLATE)=Т", "kb.dtb", "т", fkTemplate, false, {}},
        {"Frame(что-то)=Т", "kb.klb", "т", fkClass, false, {}},
        {"Frame(instance)=p", "kb.txt", "p", fkClass, false, {}},  // neither mode: instances stay classes
        {"Frame(instance)=p", "kb.dtb", "p", fkFact, true, {}},
        {"Frame=p", "kb.dtb", "p", fkFact, true, {}},
        {"Frame=Пациент (12.03.1999,09:00:00)", "kb.klb", "пациент", fkClass, false, {}, "12.03.1999", "09:00:00"},
        {"Frame=p ( 1.2.3 , 4:5 )", "kb.dtb", "p", fkFact, true, {}, "1.2.3", "4:5"},
        {"Frame=p (only)", "kb.klb", "p", fkClass, false, {}, "", "only"},
        {"Frame(a=b)", "kb.klb", "", fkClass, false, {"Ошибка: не на месте скобки: Frame(a=b)"}},
        {"Frame  = Имя ", "kb.klb", "имя", fkClass, false, {}},
        {"Frame", "kb.klb", "frame", fkClass, false, {}},  // no "=": the whole line is the name
    };
    for (const Case& c : cases) {
        ui.Messages.clear();
        // Both lists are emptied by hand, as not every kind of file replaces what is there. The
        // lists own their frames, so ForgetCurrent has to follow before the next load: the current
        // frame and slot may point into what was just freed.
        state.FactBase.Facts.Clear();
        state.KnowledgeBase.Frames.Clear();
        state.ForgetCurrent();
        LoadKnowledgeLines(state, c.fileName, {C(c.header), C("slot"), "EndF"});
        const TFrameList& where = c.inFacts ? state.FactBase.Facts : state.KnowledgeBase.Frames;
        const TFrameList& other = c.inFacts ? state.KnowledgeBase.Frames : state.FactBase.Facts;
        ASSERT_EQ(where.Count(), 1) << c.header;
        // The other list must stay empty, so a frame stored in both places would be noticed.
        EXPECT_EQ(other.Count(), 0) << c.header;
        EXPECT_EQ(where[0]->Name, C(c.name)) << c.header;
        EXPECT_EQ(where[0]->Kind, c.kind) << c.header;
        EXPECT_EQ(where[0]->Date, c.date) << c.header;
        EXPECT_EQ(where[0]->Time, c.time) << c.header;
        // A slot takes its date and time from the frame being read.
        EXPECT_EQ(where[0]->Slots[0]->Date, c.date) << c.header;
        std::vector<std::string> expected;
        for (auto m : c.messages) expected.push_back(C(m));
        // No header here names the goal frame, so its absence is reported last in every row,
        // whatever the extension.
        expected.push_back(C("Ошибка: фрейм \"Цель\" не существует"));
        EXPECT_EQ(Messages(), expected) << c.header;
    }
}

TEST_F(LoaderTest, SourcesGoToTheirOwnList) {
    // The bracket after the keyword has no effect on a source, and its name is trimmed and made
    // small like that of a frame. Inside the block, parent and slot lines work as they do in
    // frames.
    Load({"Frame=Цель", "g", "EndF", "Source(x)= Клиенты ", "Parent: база", "Имя: (a)", "EndS"});
    ASSERT_EQ(state.KnowledgeBase.Sources.Count(), 1);
    const TFrame& s = *state.KnowledgeBase.Sources[0];
    EXPECT_EQ(s.Name, C("клиенты"));
    EXPECT_EQ(s.Parent, C("база"));
    ASSERT_EQ(s.Slots.Count(), 1);
    EXPECT_EQ(s.Slots[0]->Values, Lines({"a"}));
    EXPECT_EQ(state.KnowledgeBase.Frames.Count(), 1);
}

TEST_F(LoaderTest, UnfinishedBlocksAtTheEndAreDroppedAndNothingRefersToThem) {
    struct Case { std::vector<std::string_view> tail; };
    // Each tail opens a block and never closes it: a rule, a frame and a source.
    const Case cases[] = {{{"Rule 1", "eq(a; b)"}}, {{"Frame=x", "a: (b)"}}, {{"Source=x", "a"}}};
    for (const Case& c : cases) {
        ui.Messages.clear();
        std::vector<std::string> lines = Lines({"Frame=Цель", "g", "h", "EndF"});
        for (auto l : c.tail) lines.push_back(C(l));
        LoadKnowledgeLines(state, "kb.klb", lines);
        EXPECT_EQ(Messages(), Lines({"Ошибка в конце БЗ"}));
        EXPECT_EQ(state.KnowledgeBase.Rules.Count(), 0);
        EXPECT_EQ(state.KnowledgeBase.Frames.Count(), 1);
        EXPECT_EQ(state.KnowledgeBase.Sources.Count(), 0);
        // The current frame must be one that is in the list. While the tail was read it could have
        // been the unfinished frame, which is gone by now.
        EXPECT_EQ(state.CurrentFrame, KBFrame("цель"));
    }
    // Without a goal frame the current frame falls back to the start-up frame.
    LoadKnowledgeLines(state, "kb.klb", Lines({"Frame=x", "a"}));
    // The start-up frame has an empty name and no current slot, so code that uses the current
    // frame finds one even when nothing complete was loaded.
    ASSERT_NE(state.CurrentFrame, nullptr);
    EXPECT_EQ(state.CurrentFrame->Name, "");
    EXPECT_EQ(state.CurrentSlot, nullptr);
}

TEST_F(LoaderTest, ReloadReplacesTheModelButKeepsBindings) {
    const std::string first = Write("a.klb", {"Frame=Цель", "g", "EndF", "Frame(экземпляр)=p", "s: (1)", "EndF",
                                              "Source=src", "EndS", "Rule 1", "endr"});
    // The extension is in capitals on purpose: the file must still count as a knowledge base and
    // replace the model.
    const std::string second = Write("b.KLB", {"Frame=Цель", "h", "EndF", "Frame=q", "EndF"});
    LoadKnowledgeFile(state, first);
    // Added by hand, as neither file has a slot that needs such variables. The reload must remove
    // it all the same.
    state.KnowledgeBase.Lingvars.Add(std::make_unique<TLingvar>());
    state.KnowledgeBase.AddBinding("x", "1");
    EXPECT_EQ(state.FactBase.Facts.Count(), 1);
    // Points the state at a fact and its slot that the reload is about to free, so the loader has
    // to move both pointers to the new goal frame.
    state.CurrentFrame = state.FactBase.Facts[0];
    state.CurrentSlot = state.FactBase.Facts[0]->Slots[0];

    LoadKnowledgeFile(state, second);
    EXPECT_EQ(state.FactBase.Facts.Count(), 0);
    EXPECT_EQ(state.KnowledgeBase.Rules.Count(), 0);
    EXPECT_EQ(state.KnowledgeBase.Sources.Count(), 0);
    EXPECT_EQ(state.KnowledgeBase.Lingvars.Count(), 0);
    ASSERT_EQ(state.KnowledgeBase.Frames.Count(), 2);
    EXPECT_NE(KBFrame("q"), nullptr);
    // Bindings outlive a reload, unlike every list checked above.
    EXPECT_EQ(state.KnowledgeBase.FindBinding("x"), "1");
    EXPECT_EQ(state.CurrentFrame, KBFrame("цель"));
    EXPECT_EQ(state.CurrentSlot->Name, "h");
}

TEST_F(LoaderTest, AFileOfAnotherKindIsAddedToWhatIsThere) {
    Load({"Frame=Цель", "g", "EndF"});
    // The .txt extension is neither of the two known kinds, so the goal frame read before stays
    // and the count becomes 1 + 1.
    LoadKnowledgeLines(state, "more.txt", Lines({"Frame=extra", "EndF"}));
    EXPECT_EQ(state.KnowledgeBase.Frames.Count(), 2);
}

TEST_F(LoaderTest, LingvarSlotsAreAnnounced) {
    Load({"Frame=Цель", "g", "EndF", "Frame=a", "Рост(лп): (низкий; высокий)", "EndF"});
    EXPECT_TRUE(state.HasLingvarSlots);
}

TEST_F(LoaderTest, TextsRepeatedForLaterLinesAreCutToTheLongestLine) {
    // Each text is 45 characters over the limit of 255 that applies to texts the loader repeats
    // later: the frame's date and time go to its slots as well, and the rule's name into messages.
    const std::string date(300, 'd'), time(300, 't'), name(300, 'n');
    LoadKnowledgeLines(state, "kb.klb",
                       {"Frame=x (" + date + "," + time + ")", "a", "EndF", "Rule " + name, "bad", "endr"});
    const TFrame* x = KBFrame("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->Date, date.substr(0, 255));
    EXPECT_EQ(x->Time, time.substr(0, 255));
    EXPECT_EQ(x->Slots[0]->Date, date.substr(0, 255));
    EXPECT_EQ(state.KnowledgeBase.Rules[0]->Name, name);  // the name itself is whole
    ASSERT_FALSE(ui.Messages.empty());
    // Only the copy used in the message is cut; the name stored in the rule keeps all 300
    // characters.
    EXPECT_EQ(ui.Messages[0], C("Ошибка в условии правила ") + name.substr(0, 255) + C(" в строке: bad"));
}

TEST_F(LoaderTest, HugeAndOddLinesStayLinear) {
    // One slot line with many entries and one condition line with many brackets.
    std::string slot = "m: (";
    // No time limit is checked here. A reader that went over the rest of the line again for each
    // entry or bracket would show itself by a very slow run.
    for (int i = 0; i < 200000; ++i) slot += "v;";
    slot += ")";
    std::string cond = "eq(x; " + std::string(300000, '(') + std::string(300000, ')');
    LoadKnowledgeLines(state, "kb.klb", {"Frame=x", slot, "EndF", "Rule 1", cond, "endr"});
    ASSERT_EQ(state.KnowledgeBase.Frames.Count(), 1);
    // Each of the 200000 semicolons ends an entry, and the empty text between the last one and the
    // bracket is one more.
    EXPECT_EQ(state.KnowledgeBase.Frames[0]->Slots[0]->Values.size(), 200001u);
    EXPECT_EQ(state.KnowledgeBase.Rules[0]->Conditions[0]->Value.size(), 599999u);  // the last ")" closes the value
}

}  // namespace
}  // namespace vornik

namespace vornik {
namespace {

using testing::C;

// Adds nothing to its base. A class of its own gives these tests their own suite, and they call
// the loader directly instead of going through the helpers above.
class LoaderFileTest : public testing::ModelTest {};

// The editor's pair save stopped between its renames (the saving process ends there): the
// shell's load completes it and says so, and reads the new knowledge base with its new ".lvd".
TEST_F(LoaderFileTest, InterruptedPairSaveIsCompletedBeforeTheLoad) {
    // The old base has a plain slot and the new one a slot of the "лп" type, so HasLingvarSlots
    // tells later which of the two was read.
    const std::string klb = Write("kb.klb", {"Frame=Цель", "  Старый: ()", "EndF"});
    const std::string lvd = Write("kb.lvd", {"0"});
    const std::string newKlb = common::JoinCrLf(testing::Lines({"Frame=Цель", "  Новый(лп): ()", "EndF"}));
    const std::string newLvd = common::JoinCrLf(testing::Lines({"1", "новый", "0", "1", "1", "0"}));
    // The save runs in a child process because stopping it means ending the process. The hook is
    // set in the child's copy of memory only, so the test process itself keeps saving normally.
    const pid_t saver = ::fork();
    if (saver == 0) {
        // _exit leaves at once, without running exit handlers or the rest of the test, so the
        // files stay just as they are at that moment. Status 0 can come only from here: a save
        // that runs to its end reaches the call with 1.
        common::PairSaveStopHook = [] { ::_exit(0); };
        common::WriteFilePairSafely(klb, newKlb, lvd, newLvd);
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(saver, &status, 0);
    // Without this check a save that finished normally would leave nothing to complete, and the
    // failures below would be hard to explain.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save did not stop between its renames";
    LoadKnowledgeFile(state, klb);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].rfind(testing::C("Сохранение файлов ") + klb + testing::C(" и ") + lvd, 0), 0u)
        << common::Cp1251ToUtf8(ui.Messages[0]);
    EXPECT_TRUE(state.HasLingvarSlots) << "the new knowledge base was read";
    // The companion must hold the new text byte for byte, so the pair on disk belongs together
    // again.
    EXPECT_EQ(ReadAll(lvd), newLvd);
}

// A fact file written under one locale reads under the other: a number takes this locale's
// separator; a symbolic value keeps its own text.
TEST_F(LoaderFileTest, FactFileNumbersWithEitherSeparator) {
    for (char sep : {',', '.'}) {
        state.Locale.DecimalSeparator = sep;
        for (const char* written : {"72.5", "72,5"}) {
            // Emptied by hand so that the count below is that of this file alone.
            state.FactBase.Facts.Clear();
            LoadKnowledgeLines(state, "kb.dtb",
                               {C("Frame=пациент (12.03.2001,10:15:02)"),
                                C("  вес(численный):(") + written + ") 100 (12.03.2001,10:15:02)",
                                C("  код:(") + written + ") 100 (12.03.2001,10:15:02)", "EndF"});
            ASSERT_EQ(state.FactBase.Facts.Count(), 1) << written;
            const TFrame& f = *state.FactBase.Facts[0];
            ASSERT_EQ(f.Slots.Count(), 2) << written;
            // With "72.5" in the file and a comma as the separator, the slot must hold "72,5". The
            // std::string is needed, since adding a char to a plain literal would move a pointer
            // instead of joining texts.
            EXPECT_EQ(f.Slots[0]->Values, (std::vector<std::string>{std::string("72") + sep + "5"})) << written;
            // This slot has no type and so is symbolic: its text looks like a number but must come
            // back as written.
            EXPECT_EQ(f.Slots[1]->Values, (std::vector<std::string>{written})) << written;
        }
    }
}

// A damaged UTF-8 knowledge base is named with its first bad byte before the loader's own
// messages, and read as cp1251.
TEST_F(LoaderFileTest, AlmostUtf8KnowledgeBaseIsNamedFirst) {
    const std::string path = Path("kb.klb");
    std::ofstream(path, std::ios::binary) << "Frame=Цель\r\n  Ответ: ()\r\nEndF\r\nRule 1\r\n  EQ(Ф.Д; \xC4а)\r\nDo\r\n"
                                             "  =(Ответ; да) 100\r\nEndR\r\n";
    LoadKnowledgeFile(state, path);
    ASSERT_FALSE(ui.Messages.empty());
    // Only the start of the first message is compared, as the text read as cp1251 may bring
    // further messages after it.
    EXPECT_EQ(ui.Messages[0].rfind(testing::C("Файл ") + path + testing::C(" похож на UTF-8, но в строке 5 (байт 13)"), 0), 0u)
        << common::Cp1251ToUtf8(ui.Messages[0]);
}

}  // namespace
}  // namespace vornik
