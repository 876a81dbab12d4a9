// SPDX-License-Identifier: GPL-3.0-or-later
// Files written by the editor, read by the shell: the same knowledge up to what the two readers
// do differently on purpose (the shell lower-cases names and texts, takes a leading star as
// "not remembered", and keeps instance frames with its facts), and the same files again when
// the editor reads and writes them once more.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <unistd.h>

#include "common/cp1251.h"
#include "common/files.h"
#include "common/locale.h"
#include "common/relations.h"
#include "editor/model/LingvFile.h"
#include "editor/model/Reader.h"
#include "editor/model/Writer.h"
#include "tests/support/RecordingUI.h"
#include "shell/model/ShellState.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace common::literals;

// Loads one knowledge base from memory into the editor, saves it to a temporary folder and lets
// the shell load the saved files; the fixture's tests then compare the two models element by
// element. What the shell should hold is derived from the editor's objects by Lower, ShellType and
// ShellKind, so each intended difference is stated once, in a helper. The shell reads only what
// the editor has just saved, so the order inside SetUp matters. Two tests without the fixture take
// the same route with an example from disk and with an unusual frame header.
const std::vector<std::string>& KnowledgeBaseSource() {
    // The text holds a class, a template, an instance and a source block, comments between blocks,
    // a starred slot, a decimal comma, and rules numbered 1 and 7, so that the renumbering on save
    // can be seen. A construct added here is checked by the fixture's tests without further code,
    // as they loop over whatever the editor loaded.
    static const std::vector<std::string> lines = {
        "// Простуда: проверка согласия"_cp,
        "TITLE=Простуда"_cp,
        "COMPANY=Кафедра ИИ"_cp,
        "",
        "Frame=Цель"_cp,
        "  Parent: ",
        "  Диагноз [Что у больного?]: (Грипп; Ангина; Здоров)"_cp,
        "EndF",
        "// после цели"_cp,
        "",
        "Frame=Больной"_cp,
        "  Parent: Человек"_cp,
        "  Температура [Какая у Вас температура?](численный): ()"_cp,
        "  Кашель [Есть ли кашель?] {Kashel.txt}: (Да; Нет)"_cp,
        "  Самочувствие(лп): (Плохое; Хорошее)"_cp,
        "  *Возраст(численный): (30)"_cp,
        "  Пол: (Мужской)"_cp,
        "  Имя: ()"_cp,
        "EndF",
        "",
        "Frame(шаблон)=Лекарство"_cp,
        "  Parent: ",
        "  Название: (Аспирин; Парацетамол)"_cp,
        "EndF",
        "",
        "Frame(экземпляр)=Иванов"_cp,
        "  Parent: Больной"_cp,
        "  Температура(численный): (38,5)"_cp,
        "EndF",
        "",
        "Source=Картотека"_cp,
        "  Parent: ",
        "  Фамилия [Чья карта?] {f.txt}: (Иванов)"_cp,
        "EndS",
        "",
        "Rule 1",
        "  GT(Больной.Температура; 38)"_cp,
        "  EQ(Больной.Кашель; Да)"_cp,
        "  in(Больной.Самочувствие; Плохое)"_cp,
        "Do",
        "  =(Диагноз; Грипп) 90"_cp,
        "  MS(Совет; Выпейте чаю) 100"_cp,
        "EndR",
        "// после первого правила"_cp,
        "",
        "Rule 7",
        "  <(Больной.Температура; 37)"_cp,
        "  <>(Больной.Кашель; Да)"_cp,
        "Do",
        "  =(Диагноз; Здоров) 80"_cp,
        "EndR",
    };
    return lines;
}

// Two variables laid out one value to a line. The first gives 3 and 2 before its terms and has two
// terms of three grades each; the second gives 4 and 1 and has one term of four grades. Those
// counts must match the lines that follow. The second also has decimal commas and names no slot of
// the base above.
const std::vector<std::string>& LingvarSource() {
    // The first entry is a cp1251 literal as well: clang 14 crashes on the other mix.
    static const std::vector<std::string> lines = {
        "2"_cp, "Самочувствие"_cp, "0", "10", "3", "2", "Плохое"_cp, "100", "50", "0", "Хорошее"_cp, "0", "50", "100",
        "Доза"_cp, "0,1", "0,7", "4", "1", "Малая"_cp, "100", "66", "33", "0"};
    return lines;
}

// Makes a condition or a conclusion, since the editor's rules use the same type for both. The
// certainty is narrowed to a byte, so arguments must lie in 0 to 255; 256 would become 0.
brenmar::Ref<brenmar::TIf> Item(const std::string& relation, const std::string& subject, const std::string& value,
                                int certainty) {
    auto i = std::make_shared<brenmar::TIf>();
    i->SetRelation(relation);
    i->Subject = subject;
    i->Value = value;
    i->Certainty = static_cast<std::uint8_t>(certainty);
    return i;
}

// The case folding expected of the shell. It covers the Cyrillic letters of cp1251 too, so
// "Больной" is expected as "больной".
std::string Lower(const std::string& s) { return common::AnsiLowerCase(s); }

// The two programs have separate enums, so types are matched by meaning and not by number.
// Whatever is neither numeric nor a linguistic variable is expected to be symbolic.
vornik::SlotType ShellType(brenmar::SlotType t) {
    switch (t) {
        case brenmar::stNumeric: return vornik::stNumeric;
        case brenmar::stLingvar: return vornik::stLingvar;
        default: return vornik::stSymbolic;
    }
}

// As ShellType, for frame kinds: anything but an instance or a template is expected as a class.
vornik::FrameKind ShellKind(brenmar::FrameKind k) {
    switch (k) {
        case brenmar::fkInstance: return vornik::fkInstance;
        case brenmar::fkTemplate: return vornik::fkTemplate;
        default: return vornik::fkClass;
    }
}

// Compares by position, so the order of the slots must survive as well. A failed ASSERT leaves
// only this helper, and the calling test goes on with its next frame.
void ExpectSameFrame(const brenmar::TFrame& e, const vornik::TFrame& s, bool sourceBlock) {
    // The trace is turned into UTF-8 because the names are cp1251 bytes, which would be unreadable
    // in the test's output.
    SCOPED_TRACE("frame " + common::Cp1251ToUtf8(e.Name));
    EXPECT_EQ(s.Name, Lower(e.Name));
    EXPECT_EQ(s.Kind, ShellKind(e.Kind));
    // Unlike the name, the parent is compared without Lower: it must arrive in the letter case the
    // editor holds.
    EXPECT_EQ(s.Parent, e.Parent);
    ASSERT_EQ(static_cast<std::size_t>(s.Slots.Count()), e.Slots.size());
    for (std::size_t i = 0; i < e.Slots.size(); ++i) {
        const brenmar::TSlot& es = *e.Slots[i];
        const vornik::TSlot& ss = *s.Slots[static_cast<int>(i)];
        SCOPED_TRACE("slot " + common::Cp1251ToUtf8(es.Name));
        // The editor keeps the star as part of the name and the shell turns it into a flag:
        // "*Возраст" is expected as "возраст" with Remembered false. The empty check comes first
        // so that a nameless slot is not indexed.
        const bool star = !es.Name.empty() && es.Name[0] == '*';
        EXPECT_EQ(ss.Name, Lower(star ? es.Name.substr(1) : es.Name));
        EXPECT_EQ(ss.Remembered, !star);
        EXPECT_EQ(ss.Question, es.Question);
        EXPECT_EQ(ss.CommentFile, sourceBlock ? std::string() : es.CommentFile);  // not written for sources
        EXPECT_EQ(ss.SlotType, ShellType(es.SlotType));
        std::vector<std::string> values;
        // The editor has either a list, counted from 1, or a single Value, while the shell has one
        // vector for both. A slot with neither, such as one written "()", must give an empty
        // vector.
        if (es.ValueCount > 0) {
            for (int v = 1; v <= es.ValueCount; ++v) values.push_back(Lower(es.Values(v)));
        } else if (!es.Value.empty()) {
            values.push_back(Lower(es.Value));
        }
        EXPECT_EQ(ss.Values, values);
    }
}

// Serves both halves of a rule. The caller passes the shell's code separately because a condition
// names that field Relation and a conclusion names it Operation; the rest is named alike in both
// types.
template <class ShellItem>
void ExpectSameItem(const brenmar::TIf& e, const ShellItem& s, const std::string& shellCode, int certainty) {
    // The shell keeps a condition's relation as its sign, a conclusion's operation as written.
    if constexpr (std::is_same_v<ShellItem, vornik::TIf>) EXPECT_EQ(shellCode, common::NormalRelation(Lower(e.Relation())));
    else EXPECT_EQ(shellCode, Lower(e.Relation()));
    EXPECT_EQ(s.Subject, Lower(e.Subject));
    EXPECT_EQ(s.Value, Lower(e.Value));
    EXPECT_EQ(s.Certainty, certainty);
}

// Members are built in the order they are declared, so folder must stay above dir and the two
// paths, and each UI and the clock above the state constructed from them. They are destroyed in
// reverse, which keeps the folder until the states are gone.
class AgreementTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder{"agreement"};
    std::filesystem::path dir = folder.Dir();
    std::string klb = (dir / "base.klb").string();
    std::string lvd = (dir / "base.lvd").string();

    brenmar::RecordingEditorUI editorUI;
    brenmar::EditorState editor{editorUI};

    vornik::RecordingUI shellUI;
    // A fixed time keeps the shell's results independent of the day the test runs.
    common::FixedClock clock{common::DateTime{2024, 3, 1, 12, 0, 0}};
    vornik::ShellState shell{shellUI, clock};

    void SetUp() override {
        brenmar::LoadBase(editor, KnowledgeBaseSource());
        brenmar::LoadLingvLines(editor, LingvarSource());
        // A rule as the builder makes it: operation codes in mixed case, certainties at both ends.
        auto rule = std::make_shared<brenmar::TRule>();
        // The second value is a formula with its own brackets and operators, which must pass
        // through the file without being cut at the inner bracket.
        rule->Conditions = {Item("=", "Лекарство.Название"_cp, "Аспирин"_cp, 100),
                            Item("EQ", "Больной.Пол"_cp, "#(Больной.Возраст+2)*2"_cp, 60)};
        // Certainties 0 and 255 are the limits of the byte that Item stores, and "Go" and "Dl" are
        // the codes whose case the byte comparison below follows.
        rule->Conclusions = {Item("Go", "Правило"_cp, "1", 0), Item("Dl", "Больной.Кашель"_cp, "Да"_cp, 255)};
        // Appended after loading, so it is the third rule and is expected under the name "3".
        editor.Rules.push_back(rule);
        // A message from loading would mean the editor did not take the source as meant. A fatal
        // failure in SetUp also keeps the test body from running on a half-made base.
        ASSERT_TRUE(editorUI.Boxes.empty());
        // One call writes both files: base.klb by the name given and base.lvd beside it.
        brenmar::SaveBase(editor, klb);

        // Set before loading, because LoadLingvar is given only the state and no file name of its
        // own.
        shell.KBFileName = klb;
        vornik::LoadKnowledgeFile(shell, klb);
        if (shell.HasLingvarSlots) vornik::LoadLingvar(shell);
    }

    // Uses EXPECT since ASSERT cannot return from a function that gives a value. After a failed
    // read the test goes on with whatever b holds, and the path is in the message.
    static std::string Bytes(const std::string& path) {
        std::string b;
        EXPECT_TRUE(common::ReadFileBytes(path, b)) << path;
        return b;
    }
};

TEST_F(AgreementTest, ShellReadsTheSameFramesAndSlots) {
    EXPECT_EQ(shellUI.Boxes, std::vector<std::string>{});
    std::vector<const brenmar::TFrame*> classes, instances;
    // Splits the editor's single list as the shell does, keeping the order within each part.
    // Templates stay with the classes: the source gives Цель, Больной and Лекарство on one side
    // and Иванов on the other.
    for (const auto& f : editor.Frames) (f->Kind == brenmar::fkInstance ? instances : classes).push_back(f.get());
    ASSERT_EQ(static_cast<std::size_t>(shell.KnowledgeBase.Frames.Count()), classes.size());
    for (std::size_t i = 0; i < classes.size(); ++i)
        ExpectSameFrame(*classes[i], *shell.KnowledgeBase.Frames[static_cast<int>(i)], false);
    // The shell keeps instance frames with its facts.
    ASSERT_EQ(static_cast<std::size_t>(shell.FactBase.Facts.Count()), instances.size());
    for (std::size_t i = 0; i < instances.size(); ++i)
        ExpectSameFrame(*instances[i], *shell.FactBase.Facts[static_cast<int>(i)], false);
    ASSERT_EQ(static_cast<std::size_t>(shell.KnowledgeBase.Sources.Count()), editor.Sources.size());
    // True tells the helper that this is a source block: the editor has f.txt for the slot of
    // Картотека, but the shell is expected to have no comment file there.
    for (std::size_t i = 0; i < editor.Sources.size(); ++i)
        ExpectSameFrame(*editor.Sources[i], *shell.KnowledgeBase.Sources[static_cast<int>(i)], true);
    // Both flags come from the slot Самочувствие, the only one marked "(лп)". Without the shell's
    // flag SetUp would not have loaded the variables.
    EXPECT_TRUE(editor.HasLingvarSlots);
    EXPECT_TRUE(shell.HasLingvarSlots);
}

TEST_F(AgreementTest, ShellReadsTheSameRules) {
    ASSERT_EQ(static_cast<std::size_t>(shell.KnowledgeBase.Rules.Count()), editor.Rules.size());
    for (std::size_t k = 0; k < editor.Rules.size(); ++k) {
        SCOPED_TRACE("rule " + std::to_string(k + 1));
        const brenmar::TRule& e = *editor.Rules[k];
        const vornik::TRule& s = *shell.KnowledgeBase.Rules[static_cast<int>(k)];
        // The number in the source does not matter: "Rule 7" stands second and so must come back
        // as "2".
        EXPECT_EQ(s.Name, std::to_string(k + 1));  // renumbered on save
        ASSERT_EQ(static_cast<std::size_t>(s.Conditions.Count()), e.Conditions.size());
        for (std::size_t i = 0; i < e.Conditions.size(); ++i) {
            const vornik::TIf& c = *s.Conditions[static_cast<int>(i)];
            ExpectSameItem(*e.Conditions[i], c, c.Relation, e.Conditions[i]->Certainty);
        }
        ASSERT_EQ(static_cast<std::size_t>(s.Conclusions.Count()), e.Conclusions.size());
        for (std::size_t i = 0; i < e.Conclusions.size(); ++i) {
            const vornik::TDo& c = *s.Conclusions[static_cast<int>(i)];
            // Conclusions must keep their certainty over the whole byte range, including the 0 and
            // 255 of the built rule.
            ExpectSameItem(*e.Conclusions[i], c, c.Operation, e.Conclusions[i]->Certainty);
        }
    }
}

TEST_F(AgreementTest, ShellReadsTheSameLinguisticVariables) {
    ASSERT_EQ(static_cast<std::size_t>(shell.KnowledgeBase.Lingvars.Count()), editor.Lingvars.size());
    for (std::size_t v = 0; v < editor.Lingvars.size(); ++v) {
        const brenmar::TLingv& e = *editor.Lingvars[v];
        const vornik::TLingvar& s = *shell.KnowledgeBase.Lingvars[static_cast<int>(v)];
        SCOPED_TRACE("variable " + common::Cp1251ToUtf8(e.Name));
        // Variable and term names are compared as they are, without Lower, unlike the names of
        // frames and slots.
        EXPECT_EQ(s.Name, e.Name);
        EXPECT_EQ(s.Points, e.Points);
        ASSERT_EQ(s.Terms.size(), e.Terms.size());
        for (std::size_t t = 0; t < e.Terms.size(); ++t) {
            EXPECT_EQ(s.Terms[t].Name, e.Terms[t]->Name);
            // Copied into a plain vector so that both sides have one type. The comparison is
            // exact, with no tolerance, so writing and reading must not change a grade.
            std::vector<double> grades(s.Terms[t].Grades.begin(), s.Terms[t].Grades.end());
            EXPECT_EQ(grades, e.Terms[t]->Grades);
        }
    }
}

TEST_F(AgreementTest, WrittenFilesReadAndWrittenAgainAreTheSameBytes) {
    const std::string klbBytes = Bytes(klb), lvdBytes = Bytes(lvd);
    brenmar::RecordingEditorUI ui;
    brenmar::EditorState again(ui);
    // LoadLingv below gets only the state, so the name must be set before it is called.
    again.KBFileName = klb;
    brenmar::LoadBase(again, common::DecodeTextLines(klbBytes, klb));
    ASSERT_TRUE(again.HasLingvarSlots);
    brenmar::LoadLingv(again);
    // Relations are written as stored; the builder's mixed-case codes come back upper-cased
    // from a file, and that is the one change a second writing makes.
    std::string expected = klbBytes;
    // The line break and indent in the pattern tie the match to the start of an item, so the same
    // letters inside a value are left alone. Each code stands once in the file, which is why
    // replacing the first match is enough.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\n  Go(", "\n  GO("}, {"\n  Dl(", "\n  DL("}}) {
        const std::size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos);
        expected.replace(at, from.size(), to);
    }
    // Compared as text in memory first, so a difference here comes from reading or formatting and
    // not from saving.
    EXPECT_EQ(brenmar::KnowledgeBaseText(again), expected);
    EXPECT_EQ(brenmar::LingvText(again), lvdBytes);
    EXPECT_TRUE(ui.Boxes.empty());
    // From then on the files read and written again through the files themselves are the same.
    const std::string copy = (dir / "copy.klb").string();
    brenmar::SaveBase(again, copy);
    EXPECT_EQ(Bytes(copy), expected);
    EXPECT_EQ(Bytes((dir / "copy.lvd").string()), lvdBytes);
    brenmar::RecordingEditorUI thirdUi;
    brenmar::EditorState third(thirdUi);
    third.KBFileName = copy;
    brenmar::LoadBase(third, common::DecodeTextLines(Bytes(copy), copy));
    brenmar::LoadLingv(third);
    // The third generation is compared with the same expected text as the second: once the codes
    // are upper-cased, reading and writing must change nothing more.
    brenmar::SaveBase(third, (dir / "third.klb").string());
    EXPECT_EQ(Bytes((dir / "third.klb").string()), expected);
    EXPECT_EQ(Bytes((dir / "third.lvd").string()), lvdBytes);
}

}  // namespace

namespace {

// The project's own example read and saved by the editor: the shell reads the same rules from
// the saved file as from the original, condition certainties and bracketed values included.
TEST(ExampleAgreementTest, SavedExampleGivesTheShellTheSameRules) {
    const testsupport::TempFolder folder{"agreement_example"};
    const std::filesystem::path& dir = folder.Dir();
    const std::string original = std::string(VORNIK_SOURCE_DIR) + "/examples/diagnosis.klb";
    const std::string saved = (dir / "diagnosis.klb").string();

    brenmar::RecordingEditorUI editorUI;
    brenmar::EditorState editor(editorUI);
    std::vector<std::string> lines;
    ASSERT_TRUE(common::ReadTextLines(original, lines)) << original;
    // The original's name has to be in the state before LoadLingv, which takes no path.
    editor.KBFileName = original;
    brenmar::LoadBase(editor, lines);
    brenmar::LoadLingv(editor);
    brenmar::SaveBase(editor, saved);

    // Each file gets a fresh state and UI, so nothing from the first load can hide a loss in the
    // second. The variables are not loaded, as only the rules are compared.
    auto load = [](const std::string& file, vornik::RecordingUI& ui, vornik::ShellState& shell) {
        shell.KBFileName = file;
        vornik::LoadKnowledgeFile(shell, file);
        EXPECT_EQ(ui.Boxes, std::vector<std::string>{}) << file;
    };
    common::FixedClock clock{common::DateTime{2024, 3, 1, 12, 0, 0}};
    vornik::RecordingUI uiA, uiB;
    vornik::ShellState a{uiA, clock}, b{uiB, clock};
    load(original, uiA, a);
    load(saved, uiB, b);
    // Fatal, because the loop below indexes b by a's count.
    ASSERT_EQ(a.KnowledgeBase.Rules.Count(), b.KnowledgeBase.Rules.Count());
    // Guards against an empty success: if each condition had the certainty 100, losing the
    // certainties on save would go unnoticed.
    bool someCertainty = false;
    for (int k = 0; k < a.KnowledgeBase.Rules.Count(); ++k) {
        const vornik::TRule& ra = *a.KnowledgeBase.Rules[k];
        const vornik::TRule& rb = *b.KnowledgeBase.Rules[k];
        ASSERT_EQ(ra.Conditions.Count(), rb.Conditions.Count()) << "rule " << k + 1;
        for (int i = 0; i < ra.Conditions.Count(); ++i) {
            EXPECT_EQ(ra.Conditions[i]->Certainty, rb.Conditions[i]->Certainty) << "rule " << k + 1;
            EXPECT_EQ(ra.Conditions[i]->Value, rb.Conditions[i]->Value) << "rule " << k + 1;
            someCertainty = someCertainty || ra.Conditions[i]->Certainty != 100;
        }
        ASSERT_EQ(ra.Conclusions.Count(), rb.Conclusions.Count()) << "rule " << k + 1;
        for (int i = 0; i < ra.Conclusions.Count(); ++i) {
            EXPECT_EQ(ra.Conclusions[i]->Value, rb.Conclusions[i]->Value) << "rule " << k + 1;
            EXPECT_EQ(ra.Conclusions[i]->Certainty, rb.Conclusions[i]->Certainty) << "rule " << k + 1;
        }
    }
    EXPECT_TRUE(someCertainty) << "the example has conditions with a certainty of their own";
}

// A kind group after the "=" makes a class frame for both readers: the shell takes the group for
// a date and time and names the frame "б"; the editor keeps "Б(экземпляр)" as the name and
// writes the header back as it was, so the saved file means to the shell what the original did.
TEST(ExampleAgreementTest, KindGroupAfterTheEqualsSignLeavesAClassFrame) {
    const testsupport::TempFolder folder{"agreement_kind"};
    const std::filesystem::path& dir = folder.Dir();
    const std::vector<std::string> source = {"Frame=Цель"_cp, "  Parent: ", "  Итог: (да)"_cp, "EndF",
                                             "Frame=Б(экземпляр)"_cp, "  Parent: ", "  x: (1)", "EndF"};
    const std::string original = (dir / "original.klb").string(), saved = (dir / "saved.klb").string();
    // Written straight from the lines and not by the editor, so the shell's reading of the
    // untouched source can be set against its reading of the saved one.
    common::WriteFileSafely(original, common::JoinCrLf(source));
    brenmar::RecordingEditorUI editorUI;
    brenmar::EditorState editor(editorUI);
    brenmar::LoadBase(editor, source);
    ASSERT_EQ(editor.Frames.size(), 2u);
    EXPECT_EQ(editor.Frames[1]->Kind, brenmar::fkClass);
    EXPECT_EQ(editor.Frames[1]->Name, "Б(экземпляр)"_cp);
    brenmar::SaveBase(editor, saved);
    std::vector<std::string> lines;
    ASSERT_TRUE(common::ReadTextLines(saved, lines));
    // The whole line must be there, so a header rewritten as "Frame(экземпляр)=Б" fails here.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Frame=Б(экземпляр)"_cp), lines.end());

    common::FixedClock clock{common::DateTime{2024, 3, 1, 12, 0, 0}};
    // Both files must pass the same checks, which is what shows that saving did not change the
    // meaning.
    for (const std::string& file : {original, saved}) {
        SCOPED_TRACE(file);
        vornik::RecordingUI ui;
        vornik::ShellState shell{ui, clock};
        shell.KBFileName = file;
        vornik::LoadKnowledgeFile(shell, file);
        EXPECT_EQ(ui.Boxes, std::vector<std::string>{});
        ASSERT_EQ(shell.KnowledgeBase.Frames.Count(), 2);
        EXPECT_EQ(shell.KnowledgeBase.Frames[1]->Kind, vornik::fkClass);
        EXPECT_EQ(shell.KnowledgeBase.Frames[1]->Name, "б"_cp);
        // An instance would have been put among the facts, so an empty fact base confirms the
        // class reading a second way.
        EXPECT_EQ(shell.FactBase.Facts.Count(), 0);
    }
}

}  // namespace
