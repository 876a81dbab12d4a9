// SPDX-License-Identifier: GPL-3.0-or-later
// The dependency graph drawn by Graphviz: what the drawing names and marks.
#include <gtest/gtest.h>

#include "shell/verify/Graph.h"
#include "tests/shell_verify/VerifyTestSupport.h"

// Under the leak checker: fontconfig and Graphviz keep what they cache to the end of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libgvc.so\nleak:libgvplugin_\nleak:libpango\nleak:libcairo\n";
}

namespace vornik::verify {
namespace {

using testing::Lines;
using testing::Shown;

const std::vector<std::string_view> kCycle = {
    "Frame=Цель", "  Диагноз: ()", "EndF", "Frame=П", "  А [А?]: ()", "  Б [Б?]: ()", "  Н: ()", "EndF",
    "Rule 1", "  EQ(П.А; x)", "Do", "  =(Диагноз; да) 100", "EndR",
    "Rule 2", "  EQ(П.Б; y)", "Do", "  =(П.А; x) 100", "EndR",
    "Rule 3", "  EQ(П.А; x)", "  EQ(П.Н; z)", "Do", "  =(П.Б; y) 100", "EndR",
    "Rule 4", "  EQ(П.А; y)", "Do", "  =(П.Н; w) 100", "EndR",
};

bool Has(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

TEST(Graph, CycleDrawnToSvgNamesItsRules) {
    const Result r = VerifyLines("t.klb", Lines(kCycle), nullptr, {});
    const std::string svg = DrawGraph(r.Graph, NodesToDraw(r, nullptr), "svg");
    ASSERT_TRUE(Has(svg, "<svg")) << svg.substr(0, 200);
    for (const char* label : {"правило 1", "правило 2", "правило 3", "правило 4", "п.а", "п.б", "п.н", "диагноз"})
        EXPECT_TRUE(Has(svg, label)) << label;
    // The cycle's rules are drawn red, the rules off it are not.
    const auto& nodes = r.Graph.Nodes;
    for (const GraphNode& n : nodes) {
        if (!n.IsRule) continue;
        EXPECT_EQ(n.InCycle, n.Rule == "2" || n.Rule == "3" || n.Rule == "4") << n.Rule << "\n" << Shown(r);
    }
    EXPECT_TRUE(Has(svg, "#c00000"));
    // The goal is doubly outlined.
    bool goal = false;
    for (const GraphNode& n : nodes) goal = goal || (n.Goal && testing::U(n.Label) == "цель.диагноз");
    EXPECT_TRUE(goal);
}

TEST(Graph, PngIsAPicture) {
    const Result r = VerifyLines("t.klb", Lines(kCycle), nullptr, {});
    const std::string png = DrawGraph(r.Graph, NodesToDraw(r, nullptr), "png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

// kLargestDrawn + 1 rules in a chain to the goal, with a fault in rule 1000 or none.
std::vector<std::string> LargeChain(bool fault) {
    std::vector<std::string> lines = Lines({"Frame=Цель", "  Диагноз: ()", "EndF", "Frame=П"});
    const int n = kLargestDrawn + 1;
    for (int i = 0; i <= n; ++i) lines.push_back("  s" + std::to_string(i) + " [?]: ()");
    lines.push_back("EndF");
    for (int i = 1; i <= n; ++i) {
        lines.push_back("Rule " + std::to_string(i));
        lines.push_back("  EQ(" + testing::C("П") + ".s" + std::to_string(i) + "; x)");
        if (fault && i == 1000) lines.push_back("  EQ(" + testing::C("П") + ".missing; x)");
        lines.push_back("Do");
        lines.push_back(i == n ? testing::C("  =(Диагноз; да) 100") : "  =(" + testing::C("П") + ".s" + std::to_string(i + 1) + "; x) 100");
        lines.push_back("EndR");
    }
    return lines;
}

// Without a finding to draw around, the part around the goals is drawn.
TEST(Graph, LargeBaseWithoutFindingsIsDrawnAroundTheGoals) {
    const Result r = VerifyLines("t.klb", LargeChain(false), nullptr, {});
    ASSERT_TRUE(r.Findings.empty()) << Shown(r);
    const std::vector<int> part = NodesToDraw(r, nullptr);
    ASSERT_FALSE(part.empty());
    EXPECT_LT(part.size(), 20u);
    const std::string svg = DrawGraph(r.Graph, part, "svg");
    EXPECT_TRUE(Has(svg, "цель.диагноз"));
    EXPECT_TRUE(Has(svg, "правило 2001"));
    EXPECT_FALSE(Has(svg, "правило 5<"));
}

TEST(Graph, LargeBaseIsDrawnAroundTheFinding) {
    const Result r = VerifyLines("t.klb", LargeChain(true), nullptr, {});
    ASSERT_EQ(r.Findings.size(), 1u) << Shown(r);
    const std::vector<int> part = NodesToDraw(r, &r.Findings[0]);
    ASSERT_FALSE(part.empty());
    EXPECT_LT(part.size(), 20u);
    const std::string svg = DrawGraph(r.Graph, part, "svg");
    EXPECT_TRUE(Has(svg, "правило 1000"));
    EXPECT_TRUE(Has(svg, "правило 999"));
    EXPECT_FALSE(Has(svg, "правило 5<"));
}

}  // namespace
}  // namespace vornik::verify
