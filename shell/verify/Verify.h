// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The knowledge base verifier: reads a base with the shell's own loader and finds, without
// consulting it, what would make a consultation go wrong or do needless work. Every check is
// one pass over the base with hashed lookups, so a base of n rules costs about n log n.
// All texts are cp1251.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/locale.h"
#include "shell/model/KnowledgeLines.h"
#include "shell/model/ShellState.h"

namespace vornik::verify {

enum class Severity : std::uint8_t { Error, Warning, Remark };

// The classes of finding, in the order the help explains them.
enum class Kind : std::uint8_t {
    Syntax,                // what the loader itself reported
    Reference,             // a frame, slot, rule, linguistic variable or file that is not there
    RuleNumber,            // a rule number given twice, or one that is no whole number
    Relation,              // a relation or operation the engine does not know or cannot apply
    IllegalValue,          // a value outside the slot's menu, not a number, not a term; a certainty over 100
    DeadEnd,               // a condition nothing can supply, a goal no rule concludes, a rule without conditions
    Unreachable,           // a rule that leads to no goal
    UnusedValue,           // menu values no rule tests or concludes
    Redundant,             // a rule that repeats another
    Subsumed,              // a rule whose conditions include all of another's, with the same conclusions
    Conflict,              // the same conditions concluding different values of one slot
    UnnecessaryCondition,  // rules equal but for one condition whose values cover the slot's menu
    Cycle,                 // slots that depend on themselves through rules
};

struct Finding {
    Kind Class = Kind::Syntax;
    Severity Level = Severity::Error;
    std::string Rule;          // the rule's number, empty when the finding is about a frame or slot
    std::string Frame, Slot;   // the frame and slot it is about, when there is one (lower case)
    std::uint32_t Line = 0;    // the line of the .klb file; 0 for the base as a whole
    std::string Text;          // one sentence for the knowledge engineer
    std::vector<std::string> Rules;  // every rule the finding involves, Rule first
};

// "ошибка", "предупреждение", "замечание".
std::string SeverityName(Severity s);
// The class's Russian name ("тупик") and its code for tools ("dead-end").
std::string ClassName(Kind k);
std::string_view ClassCode(Kind k);
// "правило 3", "пациент.кашель", "фрейм пациент", or "база знаний".
std::string Place(const Finding& f);

// The rules and slots of a base and what depends on what, for drawing: a slot points at the
// rules whose conditions need it, a rule at the slots its conclusions give values to.
struct GraphNode {
    bool IsRule = false;
    std::string Label;  // "правило 3" or "пациент.кашель" (a slot of whichever frame: its name alone)
    std::string Rule;   // the rule's number, for a rule
    std::uint32_t Line = 0;
    bool Goal = false, InCycle = false, DeadEnd = false, Unreachable = false;
};
struct GraphEdge {
    int From = 0, To = 0;
    bool Go = false;  // a rule that starts another with "go"
};
struct DependencyGraph {
    std::vector<GraphNode> Nodes;
    std::vector<GraphEdge> Edges;
};

struct Result {
    std::vector<Finding> Findings;  // by line, in the order found within a line
    DependencyGraph Graph;
    int Frames = 0, Rules = 0;
    int Errors = 0, Warnings = 0, Remarks = 0;
};

// Checks a base the loader has read into state with state.Lines set. Comment and picture files
// are looked for as named and in folder (the knowledge base's folder).
Result Verify(const ShellState& state, const KnowledgeLines& lines, const std::string& folder);

// Reads fileName (and, for linguistic slots, its ".lvd") with the shell's loader into a state
// of its own, and checks it; what the loader reports becomes findings of the class Syntax.
Result VerifyFile(const std::string& fileName, const common::Locale& locale);
// The same over the lines of the two files (lvd may be null: no ".lvd"); fileName names them
// and gives the folder of the comment files (empty: only names as given are looked for).
Result VerifyLines(const std::string& fileName, const std::vector<std::string>& klb,
                   const std::vector<std::string>* lvd, const common::Locale& locale);

// One finding as a line: file + ":" + line + ": " + severity + ": [" + class + "] " + place + ": " + text.
std::string FormatFinding(const Finding& f, const std::string& fileName);
// "Проверено правил: 10, фреймов: 4. Ошибок: 0, предупреждений: 2, замечаний: 3".
std::string SummaryLine(const Result& r);
// The findings as a JSON array, one object per finding on its own line (cp1251 text; the
// caller converts it to UTF-8 as it does every line it prints).
std::vector<std::string> JsonLines(const Result& r);

}  // namespace vornik::verify
