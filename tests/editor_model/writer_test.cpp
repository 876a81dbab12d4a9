// SPDX-License-Identifier: GPL-3.0-or-later
// The writer's exact output, the comment positions and the safe save.
#include <gtest/gtest.h>

#include <filesystem>

#include "EditorTestSupport.h"
#include "ModelText.h"
#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "editor/model/LingvFile.h"
#include "editor/model/Reader.h"
#include "editor/model/Writer.h"

namespace brenmar {
namespace {

using namespace common::literals;
using testing::EditorTest;
using testing::ReadBytes;
using testsupport::TempFolder;
using testing::WriteBytes;

// These tests check the writer by exact text: a model is built by hand or loaded from lines,
// turned into text and compared line by line or byte by byte, and the save tests do the same with
// files in a temporary folder. The example here is the common reference, used as the expected
// output, as input for the round trip and as the base that is saved. Its lines carry no line ends;
// those are added by JoinCrLf or taken off by Written. Cyrillic literals are converted with _cp so
// that they match the single-byte text of the model. The save tests start with Modified set, so
// that a successful save has something to clear.
const std::vector<std::string>& ExampleLines() {
    static const std::vector<std::string> lines = {
        "TITLE=Диагностика"_cp,
        "COMPANY=Кафедра"_cp,
        "",
        "Frame=Цель"_cp,
        "  Parent: ",
        "  Диагноз: (грипп; ангина)"_cp,
        "EndF",
        "",
        "Frame=Больной"_cp,
        "  Parent: ",
        "  Температура [Какая у Вас температура?](численный): ()"_cp,
        "  Кашель [Есть ли кашель?] {kashel.txt}: (да; нет)"_cp,
        "EndF",
        "",
        "Rule 1",
        "  GT(Больной.Температура; 38)"_cp,
        "  EQ(Больной.Кашель; да)"_cp,
        "Do",
        "  =(Диагноз; грипп) 90"_cp,
        "EndR",
    };
    return lines;
}

// Values go in through InsertValue and not straight into the slot. The position is worked out anew
// for each one as ValueCount + 1, which is the end of the menu, so they keep the order given. A
// recorder of its own takes anything InsertValue reports, and the fixture's ui.Boxes stays as it
// was.
Ref<TSlot> Slot(const std::string& name, std::vector<std::string> menu = {}, SlotType type = stSymbolic) {
    auto s = std::make_shared<TSlot>();
    s->Name = name;
    s->SlotType = type;
    RecordingEditorUI quiet;
    for (auto& v : menu) InsertValue(quiet, *s, s->ValueCount + 1, std::move(v));
    return s;
}

// The list holds shared pointers, so a slot passed to two frames is one object, and a later change
// to it shows in both.
Ref<TFrame> Frame(const std::string& name, RefList<TSlot> slots = {}, FrameKind kind = fkClass) {
    auto f = std::make_shared<TFrame>();
    f->Name = name;
    f->Slots = std::move(slots);
    f->Kind = kind;
    return f;
}

// The certainty is cut to one byte: 0 to 255 pass unchanged, while 256 would be stored as 0.
Ref<TIf> Item(const std::string& relation, const std::string& subject, const std::string& value, int certainty = 100) {
    auto i = std::make_shared<TIf>();
    i->SetRelation(relation);
    i->Subject = subject;
    i->Value = value;
    i->Certainty = static_cast<std::uint8_t>(certainty);
    return i;
}

class WriterTest : public EditorTest {
protected:
    // Splits the text at each CR LF and drops the line ends. Two in a row give an empty string,
    // which is how the blank line between blocks appears in the expected lists.
    std::vector<std::string> Written() {
        std::string text = KnowledgeBaseText(state);
        // The size is tested first because size() - 2 would wrap round on a shorter text and make
        // substr throw.
        EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
        std::vector<std::string> lines;
        std::size_t start = 0;
        // Each step jumps past both characters of the line end; when no more are found, start
        // stands just after the last one.
        for (std::size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
            lines.push_back(text.substr(start, p - start));
        // Text without a line end of its own would not get into lines, so it is caught here and
        // not silently lost.
        EXPECT_EQ(start, text.size()) << "text after the last line end";
        return lines;
    }
};

TEST_F(WriterTest, ExampleModelGivesTheExampleFile) {
    state.KBTitle = "Диагностика"_cp;
    state.KBCompany = "Кафедра"_cp;
    state.Frames.push_back(Frame("Цель"_cp, {Slot("Диагноз"_cp, {"грипп"_cp, "ангина"_cp})}));
    auto temperature = Slot("Температура"_cp, {}, stNumeric);
    temperature->Question = "Какая у Вас температура?"_cp;
    auto cough = Slot("Кашель"_cp, {"да"_cp, "нет"_cp});
    cough->Question = "Есть ли кашель?"_cp;
    cough->CommentFile = "kashel.txt";
    state.Frames.push_back(Frame("Больной"_cp, {temperature, cough}));
    // Number is not set, yet "Rule 1" is expected: the writer counts the rules itself.
    auto rule = std::make_shared<TRule>();
    rule->Conditions = {Item("GT", "Больной.Температура"_cp, "38"), Item("EQ", "Больной.Кашель"_cp, "да"_cp)};
    // The 90 is written after the bracket, while the two conditions keep the default 100 and get
    // no number.
    rule->Conclusions = {Item("=", "Диагноз"_cp, "грипп"_cp, 90)};
    state.Rules.push_back(rule);
    EXPECT_EQ(Written(), ExampleLines());
}

TEST_F(WriterTest, ExampleFileReadAndWrittenIsTheSameBytes) {
    LoadBase(state, ExampleLines());
    // Compares the joined bytes, so the line ends count as well as the lines.
    EXPECT_EQ(KnowledgeBaseText(state), common::JoinCrLf(ExampleLines()));
    // Neither loading nor writing the example may put up a message.
    EXPECT_TRUE(ui.Boxes.empty());
}

// The blank line belongs to the block that follows it, so without blocks the text ends right after
// COMPANY.
TEST_F(WriterTest, EmptyModelWritesTitleAndCompanyOnly) {
    EXPECT_EQ(KnowledgeBaseText(state), "TITLE=\r\nCOMPANY=\r\n");
}

TEST_F(WriterTest, FrameHeadersAndSlotLines) {
    auto withFile = Slot("Файл"_cp, {"один"_cp});
    withFile->CommentFile = "f.txt";
    withFile->Value = "unused";  // a slot with a menu does not write its single value
    // Unlike the slot above, this one has no menu, so its single value is what goes in the
    // brackets.
    auto lingv = Slot("Уровень"_cp, {}, stLingvar);
    lingv->Value = "высокий"_cp;
    lingv->Question = "Как?"_cp;
    state.Frames.push_back(Frame("Экз"_cp, {Slot("Имя"_cp), withFile, lingv}, fkInstance));
    state.Frames.push_back(Frame("Шаб"_cp, {}, fkTemplate));
    state.Frames[1]->Parent = "Экз"_cp;
    state.Frames[1]->Owner = "never written";
    // The same slot object as in the first frame, where it is written with {f.txt}; under a source
    // the line is expected without the file. The block also begins with Source and ends with EndS.
    state.Sources.push_back(Frame("Ист"_cp, {withFile}, fkTemplate));
    EXPECT_EQ(Written(), (std::vector<std::string>{
                             "TITLE=", "COMPANY=", "",
                             "Frame(экземпляр)=Экз"_cp, "  Parent: ", "  Имя: ()"_cp,
                             "  Файл {f.txt}: (один)"_cp, "  Уровень [Как?](лп): (высокий)"_cp, "EndF", "",
                             "Frame(шаблон)=Шаб"_cp, "  Parent: Экз"_cp, "EndF", "",
                             "Source(шаблон)=Ист"_cp, "  Parent: ", "  Файл: (один)"_cp, "EndS"}));
}

TEST_F(WriterTest, RulesAreRenumberedAndConditionsCarryACertaintyBelowOrAbove100) {
    // Stored numbers that are out of order, 7 and then 3, must come out as 1 and 2, by place in
    // the list.
    for (int number : {7, 3}) {
        auto rule = std::make_shared<TRule>();
        rule->Number = static_cast<std::uint8_t>(number);
        rule->Conditions = {Item("<>", "a", "b", 40), Item("EQ", "e", "f", 100)};
        // 0 and 255 are the ends of the byte and both are written; a zero must not be taken for a
        // missing certainty.
        rule->Conclusions = {Item("Go", "", "x", 0), Item("=", "c", "d", 255)};
        state.Rules.push_back(rule);
    }
    // A rule without items still gets its number and the Do and EndR lines.
    state.Rules.push_back(std::make_shared<TRule>());
    EXPECT_EQ(Written(), (std::vector<std::string>{"TITLE=", "COMPANY=", "",
                                                  "Rule 1", "  <>(a; b) 40", "  EQ(e; f)", "Do", "  Go(; x) 0", "  =(c; d) 255", "EndR", "",
                                                  "Rule 2", "  <>(a; b) 40", "  EQ(e; f)", "Do", "  Go(; x) 0", "  =(c; d) 255", "EndR", "",
                                                  "Rule 3", "Do", "EndR"}));
}

TEST_F(WriterTest, CommentsComeBackAtTheirPositions) {
    state.Frames = {Frame("A"), Frame("B")};
    state.Sources = {Frame("S")};
    auto rule = std::make_shared<TRule>();
    // One rule object stands in the list twice and is written as Rule 1 and Rule 2, which works
    // because the number comes from the position.
    state.Rules = {rule, rule};
    // The letter and number tell after how many blocks a comment stands: f0 comes before the
    // title, f1 after the first frame, r2 after the second rule. Entries with the same key come
    // out in list order.
    state.Comments = {"f0=// a", "f0=// b", "f1=// c", "f1=// d", "f2=// e", "r1=// f", "r2=// g", "r2=// h"};
    EXPECT_EQ(Written(), (std::vector<std::string>{
                             "// a", "// b", "TITLE=", "COMPANY=",
                             "", "Frame=A", "  Parent: ", "EndF", "// c", "// d",
                             "", "Frame=B", "  Parent: ", "EndF", "// e",
                             "", "Source=S", "  Parent: ", "EndS",
                             "", "Rule 1", "Do", "EndR", "// f",
                             "", "Rule 2", "Do", "EndR", "// g", "// h"}));
}

TEST_F(WriterTest, SourcePositionsAreNumberedByTheSourcesOwnIndex) {
    state.Sources = {Frame("S1"), Frame("S2")};
    // There are no frames here, so f2 can only be met by the second source.
    state.Comments = {"f2=// after the second source"};
    EXPECT_EQ(Written(), (std::vector<std::string>{"TITLE=", "COMPANY=", "", "Source=S1", "  Parent: ", "EndS", "",
                                                  "Source=S2", "  Parent: ", "EndS", "// after the second source"}));
}

TEST_F(WriterTest, CommentsWhosePositionIsGoneAreKeptAtTheEnd) {
    // Keyed to a third frame and a fifth rule that no longer exist: the walk stops at the first,
    // and everything from it on is written after the last block, in order.
    state.Frames = {Frame("A")};
    state.Rules = {std::make_shared<TRule>()};
    // "f1" is written after frame A, then "f3" blocks the walk. So "r1" is not matched in its own
    // right after Rule 1 but follows "// gone frame" in the remainder.
    state.Comments = {"f1=// one", "f3=// gone frame", "r1=// rule one", "r5=// gone rule"};
    EXPECT_EQ(Written(), (std::vector<std::string>{"TITLE=", "COMPANY=", "", "Frame=A", "  Parent: ", "EndF", "// one",
                                                  "", "Rule 1", "Do", "EndR", "// gone frame", "// rule one",
                                                  "// gone rule"}));
}

// Many(2) gives "v0; v1; ": the separator also follows the last value, so the caller can add more
// entries directly.
std::string Many(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "v" + std::to_string(i) + "; ";
    return s;
}

// Whatever the reader makes of a text, reading what the writer wrote gives the same model, and
// writing that gives the same text: nothing drifts from one save to the next.
TEST(RoundTripTest, ReadingWhatTheWriterWroteGivesTheSameModel) {
    const std::vector<std::vector<std::string>> texts = {
        ExampleLines(),
        {"Rule 1", "  EQ(Б.А) ; 5"_cp, "  GT(Б.Вес; #(Б.А+2)*2) 40"_cp, "Do", "  =(Б.Вес; #(Б.А+2)*2) 90"_cp, "EndR"},
        {"Rule 1", "  a;b(c; d)", "  noBrackets", "  5abc", "  ((;))", "  x(y", "  EQ(a; b)) 300", "Do", "  (; )", "EndR"},
        {"Frame=F", "  Вопрос [без конца: (a; b)"_cp, "  В] [один] x [два]: (1)"_cp, "  EN[q]DF: (1)", "  З: x)y(z)w"_cp,
         "  З: a; (b; c)"_cp, "  З: (a)x; b)c)"_cp, "  n {a[b}: ()", "  n [x{y] : ()", "  a;b", "  [q]", "  n)",
         "  Уровень (лп", "  : (x)", "  Имя: да"_cp, "EndF"},
        {"Frame(экземпляр)", "EndF", "Frame=A(шаблон", "EndF", "Frame=Кто (экземпляр)"_cp, "EndF", "// c", "Rule 1",
         "EndR", "EndR", "// d", "TITLE", "Company=a=b"},
        // A kind word after the "=" is part of the name; a relation cut at a blank loses it.
        {"Frame=(экземпляр)=A"_cp, "EndF", "Rule 1", "  y]b z{  (; y]b z{ :)", "Do", "EndR"},
        {"Frame=M", "  M: (" + Many(60) + "x)y; z)", "EndF"},  // the 50th entry kept ends the menu
    };
    for (const auto& lines : texts) {
        RecordingEditorUI ui;
        // Two separate models, so that nothing from the first load can help the second.
        EditorState first(ui), second(ui);
        LoadBase(first, lines);
        // Not compared with the input lines: the broken texts may be put into another form by the
        // first read, and only from then on must they stay the same.
        const std::string written = KnowledgeBaseText(first);
        LoadBase(second, common::DecodeTextLines(written, "x.klb"));
        // Both comparisons are needed: equal text alone would not show a difference between the
        // models that the writer leaves out.
        EXPECT_EQ(testing::ModelText(second), testing::ModelText(first)) << written;
        EXPECT_EQ(KnowledgeBaseText(second), written);
    }
}

TEST_F(EditorTest, NextCommentTakesOnlyTheEntryAtTheCursor) {
    // "f12" guards against matching by prefix: at cursor 1 a request for f1 must find nothing. The
    // entries without a usable number match nothing and leave the cursor in place.
    state.Comments = {"f0=// x=y", "f12=// twelve", "r3=", "g1=// other letter", "f=// no number", "fx=// bad"};
    struct Case { std::size_t cursor; char letter; long long number; std::string text; std::size_t after; };
    const Case cases[] = {
        {0, 'f', 0, "// x=y", 1},  // the text after the first "="
        {0, 'f', 1, "", 0},
        {0, 'r', 0, "", 0},
        {1, 'f', 12, "// twelve", 2},
        {1, 'f', 1, "", 1},
        {2, 'r', 3, "", 3},  // an empty comment text ends the position like no entry
        {3, 'g', 1, "// other letter", 4},
        {4, 'f', 0, "", 4},
        {5, 'f', 0, "", 5},
        {6, 'f', 0, "", 6},
        {60, 'f', 0, "", 60},
    };
    for (const Case& c : cases) {
        // NextComment moves the cursor it is given, and the case is const, so it works on a copy.
        // A match moves it by one; the cursors 6 and 60, at and past the end of the list, must
        // come back unchanged.
        std::size_t cursor = c.cursor;
        EXPECT_EQ(NextComment(state, c.letter, c.number, cursor), c.text) << "cursor " << c.cursor;
        EXPECT_EQ(cursor, c.after) << "cursor " << c.cursor;
    }
}

class SaveTest : public EditorTest {
protected:
    // Must stay above the two paths: members are initialised in the order of declaration, and both
    // paths call dir.File.
    TempFolder dir;
    std::string klb = dir.File("base.klb");
    std::string lvd = dir.File("base.lvd");

    void SetUp() override {
        LoadBase(state, ExampleLines());
        // Set after loading, so that the tests can tell a save that cleared it from one that
        // failed and kept it.
        state.Modified = true;
    }
    // Gives the model one variable with a grade for each of its two points. Without a variable the
    // save leaves the companion file alone, so the tests that need it written, or need its writing
    // to fail, call this first.
    void AddLingv() {
        auto v = std::make_shared<TLingv>();
        v->Name = "t";
        v->Points = {1, 2};
        auto term = std::make_shared<tvalue>();
        term->Name = "low";
        term->Grades = {100, 0};
        v->Terms.push_back(term);
        state.Lingvars.push_back(v);
    }
};

TEST_F(SaveTest, WritesTheFileSetsTheNameAndClearsModified) {
    WriteBytes(lvd, "old lvd");
    SaveBase(state, klb);
    // The file on disk must match byte for byte, so the save may not translate the line ends.
    EXPECT_EQ(ReadBytes(klb), common::JoinCrLf(ExampleLines()));
    EXPECT_EQ(state.KBFileName, klb);
    EXPECT_FALSE(state.Modified);
    EXPECT_EQ(ReadBytes(lvd), "old lvd");  // no variables: the companion is left alone
}

TEST_F(SaveTest, WritesTheCompanionWhenThereAreVariables) {
    // Added to the loaded example, so this save has both files to write.
    AddLingv();
    SaveBase(state, klb);
    EXPECT_EQ(ReadBytes(lvd), "1\r\nt\r\n1\r\n2\r\n2\r\n1\r\nlow\r\n100\r\n0\r\n");
    EXPECT_FALSE(state.Modified);
}

TEST_F(SaveTest, FailedSaveKeepsModifiedAndThePreviousFiles) {
    AddLingv();
    WriteBytes(klb, "old klb");
    // The companion cannot be replaced: a folder stands in its name.
    std::filesystem::create_directory(common::NativePath(lvd));
    EXPECT_THROW(SaveBase(state, klb), common::RunTimeError);
    EXPECT_TRUE(state.Modified);
    // The knowledge base file must keep its old bytes although only the companion was blocked: the
    // two files change together or not at all.
    EXPECT_EQ(ReadBytes(klb), "old klb");
    EXPECT_TRUE(std::filesystem::is_directory(common::NativePath(lvd)));
    // The name is klb after the failed save as well, so it does not show whether the save went
    // through; Modified does.
    EXPECT_EQ(state.KBFileName, klb);
}

TEST_F(SaveTest, FailedSaveOfANewFileLeavesNoFileBehind) {
    AddLingv();
    std::filesystem::create_directory(common::NativePath(lvd));
    EXPECT_THROW(SaveBase(state, klb), common::RunTimeError);
    // There was no file to go back to, so the failed save must leave none, not even an empty or
    // partly written one.
    EXPECT_FALSE(std::filesystem::exists(common::NativePath(klb)));
    EXPECT_TRUE(state.Modified);
}

TEST_F(SaveTest, UnwritableKnowledgeBaseFileChangesNothing) {
    AddLingv();
    WriteBytes(lvd, "old lvd");
    // The test creates none of these folders, and the error shows that SaveBase does not create
    // them either.
    const std::string missingFolder = dir.File("no/such/folder/base.klb");
    EXPECT_THROW(SaveBase(state, missingFolder), common::RunTimeError);
    EXPECT_TRUE(state.Modified);
    EXPECT_EQ(ReadBytes(lvd), "old lvd");
}

}  // namespace
}  // namespace brenmar
