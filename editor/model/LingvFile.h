// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's side of the ".lvd" companion file: a count of variables, then for each its name,
// scale ends, count of points, count of terms, and per term its name and one grade per point.
#include <string>
#include <vector>

#include "common/locale.h"
#include "editor/model/Model.h"

namespace brenmar {

// The scale both programs rebuild from a variable's ends and count of points: the ends as given,
// the points between them lower + i * step with step = (upper - lower) / (count - 1); one point,
// the lower end, when count is 1 or less.
std::vector<double> ScalePoints(double lower, double upper, long long count);

// The scale the membership function editor forms from its boxes: step := round(upper - lower)
// div count (halves to even, then integer division), points lower + k * step for k = 0 ..
// count - 1, so the last lies below upper (0, 100, 10: 0, 10, ..., 90). Where that step is 0 the
// points would all coincide and grade nothing, so the real step (upper - lower) / count is
// taken instead, with the same shape (0, 1, 10: 0, 0.1, ..., 0.9). The points are the ones
// ScalePoints rebuilds from the first and last as the ".lvd" file holds them in this locale,
// so the editor and the shell grade on the same points.
std::vector<double> FormedScale(double lower, double upper, long long count, const common::Locale& locale);

// KBFileName with its last three characters (the extension "klb") replaced by "lvd".
std::string LingvFileName(const std::string& kbFileName);

// Appends the variables of the lines to Lingvars; CurrentLingv and CurrentTerm end on the last
// variable and term read. A line that is no number where one is needed, or the end of the
// lines before the counts are met, raises the run-time error; the variables completed before
// it stay.
void LoadLingvLines(EditorState& state, const std::vector<std::string>& lines);
// Reads the ".lvd" companion of KBFileName. A file that cannot be opened shows the warning
// "Не найден файл описания лингвистических переменных " + its name and reads nothing.
void LoadLingv(EditorState& state);

// The ".lvd" file as the editor writes it.
std::string LingvText(const EditorState& state);
// Writes Lingvars to the ".lvd" companion of KBFileName, safely.
void SaveLingv(EditorState& state);

}  // namespace brenmar
