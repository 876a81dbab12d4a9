// SPDX-License-Identifier: GPL-3.0-or-later
// vornik --verify at the terminal: lines sorted by line and a summary, JSON read back, the
// exit status, the graph file.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/cp1251.h"
#include "shell/console/Console.h"
#include "shell/verify/Graph.h"
#include "tests/support/TempFolder.h"
#include "tests/shell_verify/VerifyTestSupport.h"

namespace vornik::console {
namespace {

using verify::testing::Lines;
using testsupport::TempFolder;

// Reports every opening as done without opening anything, so that no test starts an outside
// program.
class NoOpener : public IOpener {
public:
    OpenOutcome Open(const std::string&) override { return {OpenOutcome::Kind::Opened, {}}; }
};

// Gives the same default time on every call, so no output can depend on when the test runs.
class NoClock : public common::Clock {
public:
    common::DateTime Now() const override { return {}; }
};

// Code starts at -1, so an outcome that was never filled in does not pass for a zero exit status.
struct Outcome {
    int Code = -1;
    std::string Out, Err;
};

// Runs the command inside the test process with string streams for the terminal. GoogleTest builds
// a new fixture for each test, so every test starts with its own folder.
class VerifyCommandTest : public ::testing::Test {
protected:
    Outcome Vornik(const std::vector<std::string>& args) {
        // The input is empty: a command that tried to read an answer would meet the end of input
        // at once instead of waiting.
        std::istringstream in;
        std::ostringstream out, err;
        Outcome r;
        r.Code = RunVornik(args, in, out, err, {clock, {}, opener});
        r.Out = out.str();
        r.Err = err.str();
        return r;
    }
    // Writes the base in code page 1251, as the shell reads it, and returns its path.
    std::string Base(const std::vector<std::string_view>& utf8) { return dir.WriteLines("base.klb", Lines(utf8)); }

    TempFolder dir;
    NoClock clock;
    NoOpener opener;
};

// An error on line 11, a warning on line 6 (a comment file that is not there), a remark on
// line 5: printed in that order of lines.
const std::vector<std::string_view> kFaulty = {
    "Frame=Цель", "  Диагноз: ()", "EndF", "Frame=П", "  М [М?]: (раз; два)", "  А [А?] {нет.txt}: ()", "EndF",
    "Rule 1", "  EQ(П.М; раз)", "  EQ(П.А; x)", "  EQ(П.Я; \"y\")", "Do", "  =(Диагноз; да) 100", "EndR",
};

TEST_F(VerifyCommandTest, FindingsByLineThenTheSummaryAndFailure) {
    const std::string kb = Base(kFaulty);
    const Outcome r = Vornik({"--verify", kb});
    EXPECT_EQ(r.Code, kExitFailed) << r.Out << r.Err;
    std::vector<std::string> lines;
    std::istringstream s(r.Out);
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 4u) << r.Out;
    // rfind from position 0 looks only at the start, so this is a test of the prefix; the wording
    // after it is left open.
    EXPECT_EQ(lines[0].rfind(kb + ":5: замечание: [неиспользуемое значение] п.м: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(kb + ":6: предупреждение: [ссылка] п.а: ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind(kb + ":11: ошибка: [ссылка] правило 1: ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "Проверено правил: 1, фреймов: 2. Ошибок: 1, предупреждений: 1, замечаний: 1");
}

// Slot п.н has no question, no value and no rule that sets it, which gives one warning; a warning
// alone does not make the run fail.
TEST_F(VerifyCommandTest, WithoutErrorsItSucceeds) {
    const std::string kb = Base({"Frame=Цель", "  Диагноз: ()", "EndF", "Frame=П", "  Н: ()", "EndF", "Rule 1", "  EQ(П.Н; x)",
                                 "Do", "  =(Диагноз; да) 100", "EndR"});
    const Outcome r = Vornik({"--verify", kb});
    EXPECT_EQ(r.Code, kExitDone) << r.Out << r.Err;
    EXPECT_NE(r.Out.find("Ошибок: 0, предупреждений: 1, замечаний: 0"), std::string::npos) << r.Out;
}

TEST_F(VerifyCommandTest, JsonReadsBackOneObjectPerFinding) {
    const std::string kb = Base(kFaulty);
    const Outcome r = Vornik({"--verify", kb, "--format=json"});
    EXPECT_EQ(r.Code, kExitFailed);
    // The whole output must parse as one document, so no summary line may follow the array.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << r.Out;
    ASSERT_TRUE(doc.isArray());
    const QJsonArray a = doc.array();
    ASSERT_EQ(a.size(), 3);
    const QJsonObject e = a[2].toObject();
    // The class is an English word here, while the terminal shows it as [ссылка]; the severity is
    // the same Russian word in both.
    EXPECT_EQ(e["class"].toString().toStdString(), "reference");
    EXPECT_EQ(e["severity"].toString().toStdString(), "ошибка");
    EXPECT_EQ(e["line"].toInt(), 11);
    // The rule is written as a string, not a number: toString on a JSON number would give an empty
    // text.
    EXPECT_EQ(e["rule"].toString().toStdString(), "1");
    EXPECT_EQ(e["frame"].toString().toStdString(), "п");
    EXPECT_EQ(e["slot"].toString().toStdString(), "я");
    EXPECT_EQ(e["text"].toString().toStdString(), "Во фрейме п (и его родителях) нет слота я");
    EXPECT_EQ(a[0].toObject()["severity"].toString().toStdString(), "замечание");
    EXPECT_EQ(a[1].toObject()["text"].toString().toStdString(), "Файл комментария нет.txt слота п.а не найден");
}

// The file's extension chooses the format. The base has an error, so the exit status is a failure
// although the graph is written.
TEST_F(VerifyCommandTest, GraphWrittenAsSvgOrPng) {
    const std::string kb = Base(kFaulty);
    for (const std::string name : {"graph.svg", "graph.png"}) {
        const Outcome r = Vornik({"--verify", kb, "--graph", dir / name});
        EXPECT_EQ(r.Code, kExitFailed) << r.Err;
        std::ifstream f(dir / name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (name.ends_with(".svg")) EXPECT_NE(bytes.find("правило 1"), std::string::npos) << name;
        else EXPECT_EQ(bytes.substr(1, 3), "PNG");
    }
}

// A base too large to draw whole: the part drawn, and what it is drawn around, said on stderr.
TEST_F(VerifyCommandTest, LargeBaseGraphSaysWhatItIsDrawnAround) {
    // The same large base is drawn twice: sound, where the drawing centres on the goals, and with
    // an error in rule 1, where it centres on that finding.
    for (const bool fault : {false, true}) {
        std::vector<std::string> lines = Lines({"Frame=Цель", "  Диагноз: ()", "EndF", "Frame=П"});
        // One rule above the limit is the smallest base that is not drawn whole: with the 2000
        // named in the message, n is 2001.
        const int n = verify::kLargestDrawn + 1;
        for (int i = 0; i <= n; ++i) lines.push_back("  s" + std::to_string(i) + " [?]: ()");
        lines.push_back("EndF");
        for (int i = 1; i <= n; ++i) {
            lines.push_back("Rule " + std::to_string(i));
            // The rules form one chain: rule i tests s(i) and sets s(i+1), and the last sets the
            // goal. The slots end at s2001, so with the fault rule 1 tests s2006, which does not
            // exist.
            lines.push_back("  EQ(" + verify::testing::C("П") + ".s" + std::to_string(fault && i == 1 ? n + 5 : i) + "; x)");
            lines.push_back("Do");
            lines.push_back(i == n ? verify::testing::C("  =(Диагноз; да) 100")
                                   : "  =(" + verify::testing::C("П") + ".s" + std::to_string(i + 1) + "; x) 100");
            lines.push_back("EndR");
        }
        const std::string kb = dir.WriteLines("large.klb", lines);
        const Outcome r = Vornik({"--verify", kb, "--graph", dir / "large.svg"});
        EXPECT_EQ(r.Code, fault ? kExitFailed : kExitDone) << r.Out;
        EXPECT_EQ(r.Err, fault ? "В базе знаний больше 2000 правил: нарисована часть графа вокруг первой находки\n"
                               : "В базе знаний больше 2000 правил: нарисована часть графа вокруг целей\n");
        std::ifstream f(dir / "large.svg", std::ios::binary);
        const std::string svg((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // The closing < of the SVG text keeps правило 1 from also matching правило 10 or правило
        // 1500.
        EXPECT_NE(svg.find(fault ? "правило 1<" : "цель.диагноз"), std::string::npos) << fault;
        // Rule 1500 lies far from both centres, 1499 steps from rule 1 and 501 from the last rule,
        // so neither part may reach it.
        EXPECT_EQ(svg.find("правило 1500<"), std::string::npos) << fault;
    }
}

TEST_F(VerifyCommandTest, WrongCombinationsAreRefused) {
    const std::string kb = Base(kFaulty);
    // Refused are two modes at once, --format together with --check, an unknown format, --goal
    // together with --verify, and --graph together with --console.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--verify", kb, "--check", kb}, {"--check", kb, "--format=json"}, {"--verify", kb, "--format=xml"},
             {"--verify", kb, "--goal", "x"}, {"--console", kb, "--graph", "g.svg"}}) {
        const Outcome r = Vornik(args);
        EXPECT_EQ(r.Code, kExitBadOptions) << args[2];
    }
    // A missing base is a failed run and not a wrong option, so it has the other exit status.
    EXPECT_EQ(Vornik({"--verify", dir / "none.klb"}).Code, kExitFailed);
}

}  // namespace
}  // namespace vornik::console
