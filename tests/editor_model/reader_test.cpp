// SPDX-License-Identifier: GPL-3.0-or-later
// The reader: field extraction, the classification of every kind of line, and what the order
// of its tests implies.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "common/cp1251.h"
#include "editor/model/Reader.h"

namespace brenmar {
namespace {

using namespace common::literals;
using testing::EditorTest;

// Pins down how LoadBase turns lines of text into frames, sources, rules and comments, beginning
// with the helpers GetField and LowByteOfNumber. The ReaderTest fixture loads short texts into one
// EditorState and checks its lists and its current objects. Where a line goes depends on its words
// and on what came before: whether a block is open, and whether the current rule has reached its
// conclusions. When a line fits several kinds, the order of the reader's tests decides. Loading
// empties the lists first, but HasLingvarSlots and the current frame, slot and rule last from one
// text to the next.
TEST(GetFieldTest, ShortLinesFollowTheEightBitRule) {
    // Positions count from 1, and the field's length is the delimiter's position less the start.
    // In "name: value" the ":" stands at 5, so from 1 the field has 5 - 1 = 4 characters. "\r"
    // occurs in none of these lines and so asks for everything from the start on. Blanks and tabs
    // are cut at both ends, other control characters stay.
    struct Case { long long from; std::string delim; std::string line; std::string field; };
    const std::string l255 = std::string(254, 'a') + "=";  // "=" at position 255: the start wraps to 0
    const Case cases[] = {
        {1, ":", "name: value", "name"},
        {6, "\r", "name: value", "value"},
        {1, ")", "no delimiter here", "no delimiter here"},
        {4, ":", "a: b: c", "b: c"},              // delimiter before the start: to the end
        {7, ":", "a: b: c", "c"},
        {3, ":", "a: b", "b"},                    // delimiter searched from the line's start
        {2, ":", "a:", ""},                       // the start is past the delimiter and the line
        {2, "(", "x(y", ""},                      // delimiter right at the start
        {1, "\r", " \t  both ends \t ", "both ends"},
        {1, "\r", "\x01keeps control\x01", "\x01keeps control\x01"},
        {1, "\r", "", ""},
        {0, ";", "ab;c", "ab;"},                  // start 0 counts as 1, the length stays P - 0
        {1, "=", l255, std::string(254, 'a')},
        {256, "\r", l255, ""},                    // 256 is 0 in 8 bits; the length wraps to 0 as well
        {256, "=", l255, l255},                   // start 0 as 1, length 255 - 0
        {1, "\r", std::string(255, 'x'), std::string(255, 'x')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetField(c.from, c.delim, c.line), c.field) << "from " << c.from << " in '" << c.line << "'";
}

TEST(GetFieldTest, LongLinesAreReadWholeAndCorrectly) {
    const std::string head(270, 'h');
    // The "=" stands at 271, "value" runs from 272 to 276, the ":" is at 277 and the line ends at
    // 282. From 272 to ":" that is 277 - 272 = 5 characters. Start 400 is past the end and gives
    // an empty field.
    const std::string line = head + "=value: rest";
    struct Case { long long from; std::string delim; std::string field; };
    const Case cases[] = {
        {1, "=", head},
        {272, ":", "value"},
        {272, "\r", "value: rest"},
        {278, "=", "rest"},  // delimiter before the start: to the end
        {1, "]", line},
        {400, "\r", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GetField(c.from, c.delim, line), c.field) << "from " << c.from;
}

TEST(LowByteOfNumberTest, WholeNumbersKeepTheirLowEightBits) {
    // 300 gives 300 - 256 = 44, and -1 gives 255. For the 30-digit number only the last eight
    // digits count, as 100000000 is a multiple of 256: 34567890 leaves 210. Such a text fits no
    // 64-bit integer, so a plain conversion to one could not replace this.
    struct Case { const char* text; int expected; };
    const Case cases[] = {
        {"90", 90}, {"  7 ", 7}, {"255", 255}, {"256", 0}, {"300", 44}, {"-1", 255}, {"+12", 12},
        {"123456789012345678901234567890", 210},
        {"12abc", 12}, {"5 6", 5},           // the leading digits
        {"abc", 99}, {"", 99}, {"-", 99}, {"(5)", 99},  // no leading digits: the fallback
    };
    for (const Case& c : cases) EXPECT_EQ(LowByteOfNumber(c.text, 99), c.expected) << "'" << c.text << "'";
}

class ReaderTest : public EditorTest {
protected:
    void Load(const std::vector<std::string>& lines) { LoadBase(state, lines); }
    // EXPECT does not stop the test, so at() is used: with a missing frame or slot it throws,
    // which fails the test, where [] would read outside the vector.
    const TSlot& OnlySlot() {
        EXPECT_EQ(state.Frames.size(), 1u);
        EXPECT_EQ(state.Frames.at(0)->Slots.size(), 1u);
        return *state.Frames.at(0)->Slots.at(0);
    }
};

TEST_F(ReaderTest, TitleAndCompanyTakeTheTextAfterTheFirstEquals) {
    struct Case { std::string line; std::string title, company; };
    // The word counts anywhere in the line and in either case, so "Subtitle" makes a title line.
    // Without an "=" the whole line is the text. Only the first "=" divides, which keeps "a = b"
    // together.
    const Case cases[] = {
        {"TITLE=Диагностика"_cp, "Диагностика"_cp, ""},
        {"title =  a = b  ", "a = b", ""},
        {"Subtitle without equals", "Subtitle without equals", ""},
        {"COMPANY=Кафедра"_cp, "", "Кафедра"_cp},
        {"Company title=x", "x", ""},  // the title test comes first
    };
    for (const Case& c : cases) {
        // Cleared by hand, so that the empty text expected in the other field does not depend on
        // the case before.
        state.KBTitle.clear();
        state.KBCompany.clear();
        Load({c.line});
        EXPECT_EQ(state.KBTitle, c.title) << c.line;
        EXPECT_EQ(state.KBCompany, c.company) << c.line;
    }
}

TEST_F(ReaderTest, FrameHeaderKindWordsAreExactRussianWords) {
    // The kind word must match in its exact lower-case spelling, though blanks around it are
    // allowed. With a capital letter, or in English, it is passed over without a message and the
    // frame stays a class. A header without "=" gives its whole text as the name.
    struct Case { std::string header; FrameKind kind; std::string name; };
    const Case cases[] = {
        {"Frame=Больной"_cp, fkClass, "Больной"_cp},
        {"Frame(экземпляр)=Иванов"_cp, fkInstance, "Иванов"_cp},
        {"Frame(Экземпляр)=Иванов"_cp, fkClass, "Иванов"_cp},
        {"FRAME ( шаблон ) = Т"_cp, fkTemplate, "Т"_cp},
        {"Frame(instance)=I", fkClass, "I"},
        {"Frame(template)=T", fkClass, "T"},
        // A kind group after the "=" belongs to the name and leaves a class frame, as in the shell.
        {"Frame=Б(экземпляр)"_cp, fkClass, "Б(экземпляр)"_cp},
        {"Frame=Б (шаблон)"_cp, fkClass, "Б (шаблон)"_cp},
        {"Frame=Факт (01.02.2003,10:00:00)"_cp, fkClass, "Факт (01.02.2003,10:00:00)"_cp},
        {"Frame", fkClass, "Frame"},
    };
    for (const Case& c : cases) {
        Load({c.header, "EndF"});
        ASSERT_EQ(state.Frames.size(), 1u) << c.header;
        EXPECT_EQ(state.Frames[0]->Kind, c.kind) << c.header;
        EXPECT_EQ(state.Frames[0]->Name, c.name) << c.header;
    }
}

TEST_F(ReaderTest, TheClosingLineDecidesTheListOfABlock) {
    // A block joins a list when it is closed, not when it is opened. "B" opens as a frame but
    // "EndS" puts it in Sources, and "T" opens as a source but "EndF" puts it in Frames.
    Load({"Frame=A", "EndF", "Source=S", "EndS", "Frame=B", "EndS", "Source=T", "EndF", "Frame=Lost", "  x: ()"});
    ASSERT_EQ(state.Frames.size(), 2u);
    EXPECT_EQ(state.Frames[0]->Name, "A");
    EXPECT_EQ(state.Frames[1]->Name, "T");
    ASSERT_EQ(state.Sources.size(), 2u);
    EXPECT_EQ(state.Sources[0]->Name, "S");
    EXPECT_EQ(state.Sources[1]->Name, "B");
    EXPECT_EQ(state.CurrentFrame->Name, "Lost");  // never closed, in no list
}

TEST_F(ReaderTest, ParentAndOwnerLinesInsideABlock) {
    Load({"Frame=A", "  Parent: Живое"_cp, "  owner:  Кафедра "_cp, "  Parental care: (да)"_cp, "  Slot: ()", "EndF"});
    ASSERT_EQ(state.Frames.size(), 1u);
    const TFrame& f = *state.Frames[0];
    // The later line wins: "Parental care" replaces the parent read two lines before and makes no
    // slot, which leaves "Slot" as the only one.
    EXPECT_EQ(f.Parent, "(да)"_cp);  // a slot name holding "parent" is a parent line
    EXPECT_EQ(f.Owner, "Кафедра"_cp);
    ASSERT_EQ(f.Slots.size(), 1u);
    EXPECT_EQ(f.Slots[0]->Name, "Slot");
}

// A slot line with the parts expected from it. A value part with one entry fills value and leaves
// the menu empty; with a ";" its entries go to the menu and value stays empty.
struct SlotCase {
    std::string line;
    std::string name, question, commentFile;
    SlotType type;
    std::string value;
    std::vector<std::string> menu;
};

TEST_F(ReaderTest, SlotLinesByWhatTheyHold) {
    // The [question] and {comment file} groups are taken out before the rest is divided. In "В
    // [вопрос: (1)] {ф: (2)}: (3)" the colons and brackets inside the groups therefore do not
    // count, and the value is 3. A type other than the exact Russian words gives a symbolic slot.
    // In the value part the "(" is found first, then a ";" after it, then a ")" after that: "(a)x;
    // b)c)" gives "a)x" and "b", and in "a; (b; c)" the first ";" is passed over.
    const SlotCase cases[] = {
        {"  Температура [Какая у Вас температура?] {t.txt}(численный): (36,6)"_cp, "Температура"_cp,
         "Какая у Вас температура?"_cp, "t.txt", stNumeric, "36,6", {}},
        {"  Кашель: (да; нет; иногда)"_cp, "Кашель"_cp, "", "", stSymbolic, "", {"да"_cp, "нет"_cp, "иногда"_cp}},
        {"  Кашель: (да)"_cp, "Кашель"_cp, "", "", stSymbolic, "да"_cp, {}},
        {"  Кашель: ( ;  )"_cp, "Кашель"_cp, "", "", stSymbolic, "", {"", ""}},
        {"  Имя"_cp, "Имя"_cp, "", "", stSymbolic, "", {}},
        {"  Имя: да"_cp, "Имя"_cp, "", "", stSymbolic, "", {}},                  // no bracket: tail ignored
        {"  Имя(численный): 5"_cp, "Имя"_cp, "", "", stNumeric, "5", {}},       // tail without brackets, taken whole
        {"  Уровень(численный)"_cp, "Уровень"_cp, "", "", stNumeric, "", {}},
        {"  Уровень (символьный)"_cp, "Уровень"_cp, "", "", stSymbolic, "", {}},
        {"  Рост(number): (1)"_cp, "Рост"_cp, "", "", stSymbolic, "1", {}},
        {"  Когда(дата): ()"_cp, "Когда"_cp, "", "", stSymbolic, "", {}},
        {"  *Запомнить: (x)"_cp, "*Запомнить"_cp, "", "", stSymbolic, "x", {}},
        {"  Выбор: (a; b)"_cp, "Выбор"_cp, "", "", stSymbolic, "", {"a", "b"}},
        {"  Выбор(численный): a; b)"_cp, "Выбор"_cp, "", "", stNumeric, "", {"a", "b"}},
        {"  Выбор: (a; (b); c"_cp, "Выбор"_cp, "", "", stSymbolic, "", {"a", "(b)", "c"}},
        // A ")" in the name before the type group does not stretch the type word.
        {"  L)(численный): (a; b)"_cp, "L)", "", "", stNumeric, "", {"a", "b"}},
        {"  L)(численный)"_cp, "L)", "", "", stNumeric, "", {}},
        // A group without its closer runs to the end of the line and takes it all.
        {"  Вопрос [без конца: (a; b)"_cp, "Вопрос"_cp, "без конца: (a; b)"_cp, "", stSymbolic, "", {}},
        // A closer before the opener does not close it; further groups join the first.
        {"  В] [один] x [два]: (1)"_cp, "В]   x"_cp, "один два"_cp, "", stSymbolic, "1", {}},
        {"  Ф {a.txt} {b}: (1)"_cp, "Ф"_cp, "", "a.txt b", stSymbolic, "1", {}},
        {"  EN[q]DF: (1)", "EN DF", "q", "", stSymbolic, "1", {}},  // the cut group leaves a blank
        // Each piece of the value part is searched after the one before.
        {"  З: x)y(z)w"_cp, "З"_cp, "", "", stSymbolic, "z", {}},
        {"  З: a; (b; c)"_cp, "З"_cp, "", "", stSymbolic, "", {"b", "c"}},
        {"  З: (a)x; b)c)"_cp, "З"_cp, "", "", stSymbolic, "", {"a)x", "b"}},
        {"  Файл {k.txt}: (x)"_cp, "Файл"_cp, "", "k.txt", stSymbolic, "x", {}},
        {"  В [вопрос: (1)] {ф: (2)}: (3)"_cp, "В"_cp, "вопрос: (1)"_cp, "ф: (2)"_cp, stSymbolic, "3", {}},
    };
    for (const SlotCase& c : cases) {
        Load({"Frame=F", c.line, "EndF"});
        const TSlot& s = OnlySlot();
        EXPECT_EQ(s.Name, c.name) << c.line;
        EXPECT_EQ(s.Question, c.question) << c.line;
        EXPECT_EQ(s.CommentFile, c.commentFile) << c.line;
        EXPECT_EQ(s.SlotType, c.type) << c.line;
        EXPECT_EQ(s.Value, c.value) << c.line;
        EXPECT_EQ(s.Certainty, 100) << c.line;
        std::vector<std::string> menu;
        for (int i = 1; i <= s.ValueCount; ++i) menu.push_back(s.Values(i));
        EXPECT_EQ(menu, c.menu) << c.line;
        // The slot stays current after its frame is closed, and it is the same object as the one
        // in the list, not a copy.
        EXPECT_EQ(state.CurrentSlot.get(), &s);
    }
    // No line above has the linguistic type, so the flag is still down after all of them, and none
    // of the odd lines made the reader show a box.
    EXPECT_FALSE(state.HasLingvarSlots);
    EXPECT_TRUE(ui.Boxes.empty());
}

TEST_F(ReaderTest, OnlyTheRussianLinguisticWordSetsTheFlag) {
    // "лп" counts in lower case only. Other spellings give a symbolic slot and leave the flag
    // alone.
    struct Case { std::string line; bool flag; };
    for (const Case& c : {Case{"  Уровень(lv): (a)"_cp, false}, Case{"  Уровень(ЛП): (a)"_cp, false},
                          Case{"  Уровень(лп): (a; b)"_cp, true}, Case{"  Уровень(лп)"_cp, true}}) {
        // Loading leaves the flag as it is, so without this line a case would inherit it from the
        // one before.
        state.HasLingvarSlots = false;
        Load({"Frame=F", c.line, "EndF"});
        EXPECT_EQ(OnlySlot().SlotType, c.flag ? stLingvar : stSymbolic) << c.line;
        EXPECT_EQ(state.HasLingvarSlots, c.flag) << c.line;
    }
    // The last case above left the flag up, and this text has no linguistic slot that could set it
    // again.
    Load({"Frame=F", "  plain", "EndF"});
    EXPECT_TRUE(state.HasLingvarSlots);  // the reader never clears it
}

TEST_F(ReaderTest, MenuOverflowDropsEachRefusedEntryWithAMessage) {
    std::string values;
    // Two entries more than the 50 a menu holds, so v51 and v52 are refused with one message each.
    // The first 50 stay, and the reading goes on to the end of the frame.
    for (int i = 1; i <= 52; ++i) values += (i > 1 ? "; v" : "v") + std::to_string(i);
    Load({"Frame=F", "  Много: ("_cp + values + ")", "EndF"});
    const TSlot& s = OnlySlot();
    EXPECT_EQ(s.ValueCount, 50);
    EXPECT_EQ(s.Values(50), "v50");
    EXPECT_EQ(ui.Messages, (std::vector<std::string>(2, "Слишком много значений у слота"_cp)));
}

TEST_F(ReaderTest, KeywordsInsideAFrameBlockWinOverTheSlotReading) {
    // Words are looked for anywhere in a line, so none of the three inner lines becomes a slot.
    // "Subtitle" replaces the title, with its whole text as there is no "="; "Legends" closes the
    // frame as a source; "Rule 5" then stands outside a block and opens a rule.
    Load({"TITLE=Old", "Frame=F", "  Subtitle: (y)", "  Legends: (x)", "  Rule 5: (z)", "EndF"});
    ASSERT_EQ(state.Sources.size(), 1u);  // "LEGENDS" holds "ENDS"
    // The "EndF" after the block was closed appends the same frame once more, to Frames.
    ASSERT_EQ(state.Frames.size(), 1u);
    // Both lists lead to one object, so a change made through either shows in the other.
    EXPECT_EQ(state.Frames[0], state.Sources[0]);
    EXPECT_TRUE(state.Sources[0]->Slots.empty());
    EXPECT_EQ(state.KBTitle, "Subtitle: (y)");
    EXPECT_TRUE(state.Rules.empty());
    EXPECT_EQ(state.CurrentRule->Number, 5);  // the block was closed: a rule header, never ended
}

TEST_F(ReaderTest, CommentAndRuleLinesInsideABlockAreSlots) {
    // While the block is open, remarks, rule headers and conditions are read as slots. The "Rule
    // 5: (z)" that opens a rule once a block is closed is a slot named "Rule 5" here. A name ends
    // at the ":" or the "(", so "EQ(a; b)" gives "EQ".
    Load({"Frame=F", "  // remark", "  Rule 5: (z)", "  EQ(a; b)", "EndF"});
    ASSERT_EQ(state.Frames.size(), 1u);
    std::vector<std::string> names;
    for (const auto& s : state.Frames[0]->Slots) names.push_back(s->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"// remark", "Rule 5", "EQ"}));
    EXPECT_TRUE(state.Comments.empty());
}

TEST_F(ReaderTest, RuleHeaderNumbers) {
    // The number keeps its low 8 bits, so 300 is stored as 300 - 256 = 44. Digits at the front are
    // enough, as in "12abc", and a header without them gives 0. Two rules may therefore end up
    // with the same number.
    struct Case { std::string header; int number; };
    const Case cases[] = {{"Rule 5", 5}, {"rule 300", 44}, {"RULE 12abc", 12}, {"Rule x", 0}, {"Rule ", 0},
                          {"  Rule   7  ", 7}};
    for (const Case& c : cases) {
        Load({c.header, "Do", "EndR"});
        ASSERT_EQ(state.Rules.size(), 1u) << c.header;
        EXPECT_EQ(state.Rules[0]->Number, c.number) << c.header;
    }
}

struct RuleLineCase {
    std::string line;
    std::string relation, subject, value;
    int certainty;
};

TEST_F(ReaderTest, ConditionAndConclusionFields) {
    // The relation is the text before the "(", in capitals and cut to seven characters. The
    // subject runs to the first ";" after that bracket, the value to the last ")", and the
    // certainty is read from what follows. In "=(Б.Вес; #(Б.А+2)*2) 90" the last ")" is the one
    // before 90, so the inner brackets stay in the value. A certainty keeps its low 8 bits, 300
    // becoming 44, and is 100 when no number stands there.
    const RuleLineCase cases[] = {
        {"  GT(Больной.Температура; 38)"_cp, "GT", "Больной.Температура"_cp, "38", 100},
        {"  gt(Больной.Температура; 38)"_cp, "GT", "Больной.Температура"_cp, "38", 100},
        {"  =(Диагноз; грипп) 90"_cp, "=", "Диагноз"_cp, "грипп"_cp, 90},
        {"  =(Диагноз; грипп) 300"_cp, "=", "Диагноз"_cp, "грипп"_cp, 44},
        {"  =(Диагноз; грипп) много"_cp, "=", "Диагноз"_cp, "грипп"_cp, 100},
        {"  =(Диагноз; грипп)   "_cp, "=", "Диагноз"_cp, "грипп"_cp, 100},
        {"  in(Кашель; да) 0"_cp, "IN", "Кашель"_cp, "да"_cp, 0},
        {"  Ms(; Привет)"_cp, "MS", "", "Привет"_cp, 100},
        {"  verylongrelation(a; b)", "VERYLON", "a", "b", 100},
        // The value runs to the last ")", and the certainty stands after it.
        {"  eq(x.y; (a+b)*2)", "EQ", "x.y", "(a+b)*2", 100},
        {"  GT(Б.Вес; #(Б.А+2)*2)"_cp, "GT", "Б.Вес"_cp, "#(Б.А+2)*2"_cp, 100},
        {"  =(Б.Вес; #(Б.А+2)*2) 90"_cp, "=", "Б.Вес"_cp, "#(Б.А+2)*2"_cp, 90},
        {"  EQ(Б.А) ; 5"_cp, "EQ", "Б.А)"_cp, "5", 100},  // no ")" after the ";": to the end
        {"  a;b(c; d) 7", "A;B", "c", "d", 7},          // the ";" that counts follows the "("
        {"  5abc", "5ABC", "5abc", "5abc", 100},          // no ")": no certainty
        {"  noBrackets", "NOBRACK", "noBrackets", "noBrackets", 100},
        {"  ex(Файл; c:\\a.txt) 75"_cp, "EX", "Файл"_cp, "c:\\a.txt", 75},
    };
    for (const RuleLineCase& c : cases) {
        // The same line stands before and after "Do", which shows that conditions and conclusions
        // are read by the same rules.
        Load({"Rule 1", c.line, "Do", c.line, "EndR"});
        ASSERT_EQ(state.Rules.size(), 1u);
        const TRule& r = *state.Rules[0];
        ASSERT_EQ(r.Conditions.size(), 1u) << c.line;
        ASSERT_EQ(r.Conclusions.size(), 1u) << c.line;
        for (const auto* item : {r.Conditions[0].get(), r.Conclusions[0].get()}) {
            EXPECT_EQ(item->Relation(), c.relation) << c.line;
            EXPECT_EQ(item->Subject, c.subject) << c.line;
            EXPECT_EQ(item->Value, c.value) << c.line;
            EXPECT_EQ(item->Certainty, c.certainty) << c.line;
        }
    }
}

TEST_F(ReaderTest, LinesOutsideRulesGoToTheCurrentRuleObject) {
    // "lost" comes before any header and goes to a rule object that is in no list. "EndR" puts the
    // rule in the list but leaves it current, so "after" still joins its conclusions. "Rule 2"
    // starts again with conditions and has no "Do", so "tail" becomes its second condition.
    Load({"EQ(lost; 1)", "Rule 1", "EQ(a; 1)", "Do", "=(b; 2) 50", "EndR", "=(after; 3) 60", "Rule 2", "EQ(c; 4)",
          "EndR", "EQ(tail; 5)"});
    ASSERT_EQ(state.Rules.size(), 2u);
    const TRule& first = *state.Rules[0];
    ASSERT_EQ(first.Conditions.size(), 1u);
    ASSERT_EQ(first.Conclusions.size(), 2u);  // the line after its end, still in conclusions
    EXPECT_EQ(first.Conclusions[1]->Subject, "after");
    const TRule& second = *state.Rules[1];
    ASSERT_EQ(second.Conditions.size(), 2u);
    EXPECT_EQ(second.Conditions[1]->Subject, "tail");
    EXPECT_TRUE(second.Conclusions.empty());
}

TEST_F(ReaderTest, AnyLineHoldingDoStartsTheConclusions) {
    // "DOSE" holds "DO", so this line only switches to the conclusions and is itself lost as a
    // condition. "a" before it stays a condition, "b" after it becomes a conclusion.
    Load({"Rule 1", "EQ(a; 1)", "  EQ(Доза.DOSE; 1)"_cp, "EQ(b; 2)", "EndR"});
    ASSERT_EQ(state.Rules.size(), 1u);
    ASSERT_EQ(state.Rules[0]->Conditions.size(), 1u);
    ASSERT_EQ(state.Rules[0]->Conclusions.size(), 1u);
    EXPECT_EQ(state.Rules[0]->Conclusions[0]->Subject, "b");
}

TEST_F(ReaderTest, CommentsAreKeyedByCompletedFramesThenCompletedRules) {
    // The key is "f" with the number of frames closed so far, until a rule is complete; from then
    // on it is "r" with the number of complete rules. "c4" stands inside the unfinished Rule 1 and
    // so still gets f2, and the source "S" is not counted. The text keeps its outer blanks.
    Load({"// c1", "TITLE=t", "  // c2  ", "Frame=A", "EndF", "Source=S", "EndS", "Frame=B", "EndF", "// c3",
          "Rule 1", "// c4", "Do", "EndR", "Rule 2", "EndR", "// c5", "Rule 3", "EndR", "// c6 ENDR DO"});
    EXPECT_EQ(state.Comments, (std::vector<std::string>{"f0=// c1", "f0=  // c2  ", "f2=// c3", "f2=// c4",
                                                        "r2=// c5", "r3=// c6 ENDR DO"}));
    // The last comment holds "ENDR" and "DO", yet it adds no fourth rule: outside a block the
    // comment test comes before those words.
    EXPECT_EQ(state.Rules.size(), 3u);
}

TEST_F(ReaderTest, ReadingAgainStartsFromAnEmptyModel) {
    const std::vector<std::string> text = {"// c", "Frame=A", "  s: (1; 2)", "EndF", "Source=S", "EndS", "Rule 1",
                                           "Do", "EndR"};
    Load(text);
    // Added by hand, as the base text brings no variables. Loading a base empties this list and
    // resets the current variable, so variables have to be loaded after the base, not before it.
    state.Lingvars.push_back(std::make_shared<TLingv>());
    state.CurrentLingv = state.Lingvars[0];
    Load(text);
    EXPECT_EQ(state.Comments, (std::vector<std::string>{"f0=// c"}));
    EXPECT_EQ(state.Frames.size(), 1u);
    EXPECT_EQ(state.Sources.size(), 1u);
    EXPECT_EQ(state.Rules.size(), 1u);
    EXPECT_TRUE(state.Lingvars.empty());
    EXPECT_EQ(state.CurrentLingv, nullptr);
}

TEST_F(ReaderTest, EmptyLinesAreSkippedAndLongLinesReadWhole) {
    const std::string longValue(300, 'v');
    // Lines made up of blanks, tabs and control characters stand inside the frame, before "Do" and
    // after it; read as content they would add a slot, a condition or a conclusion. The
    // 300-character value and the 280-character title go beyond 255, so positions kept in 8 bits
    // would cut them, and the "x" shows that the division goes on past that point.
    Load({"", "Frame=F", "  \t \x01", "  Long: (" + longValue + "; x)", "EndF", "   ", "Rule 1", "\x1f ",
          "Do", " \t", "EndR", "\t", "TITLE=" + std::string(280, 't')});
    ASSERT_EQ(state.Rules.size(), 1u);  // blank and control-character lines make no items
    EXPECT_TRUE(state.Rules[0]->Conditions.empty());
    EXPECT_TRUE(state.Rules[0]->Conclusions.empty());
    const TSlot& s = OnlySlot();
    ASSERT_EQ(s.ValueCount, 2);
    EXPECT_EQ(s.Values(1), longValue);
    EXPECT_EQ(s.Values(2), "x");
    EXPECT_EQ(state.KBTitle, std::string(280, 't'));
}

}  // namespace
}  // namespace brenmar
