// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dependency graph drawn by Graphviz's layout library (dot), linked in, not run as a program:
// rules as boxes, slots as ellipses, goals doubly outlined, cycles red, dead ends orange, rules
// that lead to no goal grey, "go" as dashed arrows.
#include <string>
#include <string_view>
#include <vector>

#include "shell/verify/Verify.h"

namespace vornik::verify {

// A base with more rules than this is drawn only around a finding.
inline constexpr int kLargestDrawn = 2000;

// The nodes around a finding: its rules and slot and what lies within two arrows of them, at
// most limit nodes, nearest first.
std::vector<int> NodesAround(const DependencyGraph& g, const Finding& f, std::size_t limit = 400);

// The same around the goal slots.
std::vector<int> NodesAroundGoals(const DependencyGraph& g, std::size_t limit = 400);

// What to draw: every node of a base of at most kLargestDrawn rules, else the part around the
// selected finding (the first finding when none is selected; the goals when there is none).
std::vector<int> NodesToDraw(const Result& r, const Finding* selected);

// The nodes drawn in "svg" or "png". Raises the run-time error when Graphviz fails.
std::string DrawGraph(const DependencyGraph& g, const std::vector<int>& nodes, std::string_view format);

// Writes the drawing to fileName, in PNG when its name ends in ".png", else in SVG.
void WriteGraph(const DependencyGraph& g, const std::vector<int>& nodes, const std::string& fileName);

}  // namespace vornik::verify
