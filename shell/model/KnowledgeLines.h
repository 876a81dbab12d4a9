// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the loader read what it kept: the file line of every block header and of every slot,
// condition and conclusion line, in the order the loader appended them to their lists. Filled
// only when a caller asks for it (ShellState::Lines), so a consultation pays nothing for it.
#include <cstdint>
#include <vector>

namespace vornik {

struct BlockLines {
    std::uint32_t Header = 0;            // the "Frame", "Source" or "Rule" line
    std::vector<std::uint32_t> Items;    // slot lines; for a rule its conditions, then its conclusions
};

struct KnowledgeLines {
    // Parallel to KnowledgeBase.Frames, FactBase.Facts (instance frames), KnowledgeBase.Sources
    // and KnowledgeBase.Rules as a load in knowledge-base mode leaves them.
    std::vector<BlockLines> Frames, Facts, Sources, Rules;
    // The line being read while the loader runs (so a message can be placed); 0 for the checks
    // made after the whole file, such as the goal frame's.
    std::uint32_t Current = 0;
};

}  // namespace vornik
