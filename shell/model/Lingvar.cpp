// SPDX-License-Identifier: GPL-3.0-or-later
// The ".lvd" reader of the shell. Every count is honoured only as far as the file's lines back
// it: nothing is reserved from a count, and a record that runs past the end of the file fails,
// so a malformed count costs no more than the file is long.
#include <climits>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "common/numbers.h"
#include "common/text.h"
#include "shell/model/ShellState.h"

using namespace common::literals;

namespace vornik {

namespace {

// Points of variables without terms cost memory that no line of the file pays for; together
// they may not exceed this (8 MB), far beyond what a drawn membership function needs.
constexpr long long kMaxPointsWithoutTerms = 1000000;

class LvdReader {
public:
    LvdReader(const std::vector<std::string>& lines, std::string fileName)
        : lines_(lines), fileName_(std::move(fileName)) {}

    bool AtEnd() const { return next_ >= lines_.size(); }
    // The number of the line read next (1-based).
    std::size_t LineNumber() const { return next_ + 1; }
    // The next line; past the end, an empty one.
    const std::string& Line() {
        static const std::string empty;
        const std::string& s = next_ < lines_.size() ? lines_[next_] : empty;
        ++next_;
        return s;
    }
    // A whole number of the run-time's integer type.
    int Int() {
        const std::size_t at = LineNumber();
        const std::string& s = Line();
        long long v = 0;
        try {
            v = common::StrToInt(s);
        } catch (const common::RunTimeError& e) {
            Fail(at, e.Message());
        }
        if (v < INT_MIN || v > INT_MAX) Fail(at, "'"_cp + s + "' не является правильным целым числом"_cp);
        return static_cast<int>(v);
    }
    double Real(const common::Locale&) {
        const std::size_t at = LineNumber();
        try {
            return common::StrToFloatEither(Line());
        } catch (const common::RunTimeError& e) {
            Fail(at, e.Message());
        }
    }
    // A name line of a term. Past the end it would be empty and need no number, so a huge term
    // count could run on forever; the end of the file stops it instead.
    std::string TermName() {
        if (AtEnd()) Fail(LineNumber(), "чтение за концом файла"_cp);
        return Line();
    }
    // The error of the line at, naming it and the file; a line past the end says so.
    [[noreturn]] void Fail(std::size_t at, const std::string& why) const {
        std::string where = "Ошибка в строке "_cp + std::to_string(at) + " файла "_cp + fileName_;
        if (at > lines_.size()) where += " (за концом файла)"_cp;
        throw common::RunTimeError(where + ": "_cp + why);
    }

private:
    const std::vector<std::string>& lines_;
    std::size_t next_ = 0;
    std::string fileName_;
};

}  // namespace

void LoadLingvarLines(ShellState& state, const std::vector<std::string>& lines) {
    LvdReader in(lines, LingvarFileName(state.KBFileName));
    const int n = in.Int();
    long long unbackedPoints = 0;
    for (int v = 0; v < n; ++v) {
        auto var = std::make_unique<TLingvar>();
        var->Name = in.Line();
        const double lower = in.Real(state.Locale);
        const double upper = in.Real(state.Locale);
        const std::size_t pointsLine = in.LineNumber();
        const int p = in.Int();
        const int t = in.Int();
        // Terms are read before the points are built: their grade lines are what bounds P.
        for (int k = 0; k < t; ++k) {
            TValue term;
            term.Name = in.TermName();
            for (int i = 0; i < p; ++i) term.Grades.push_back(in.Int());
            var->Terms.push_back(std::move(term));
        }
        if (t <= 0 && p > 1) unbackedPoints += p;
        if (unbackedPoints > kMaxPointsWithoutTerms)
            in.Fail(pointsLine, "у переменных без термов может быть всего не более "_cp +
                                    std::to_string(kMaxPointsWithoutTerms) + " точек, а у переменной "_cp + var->Name +
                                    " их "_cp + std::to_string(p));
        var->Points.push_back(lower);
        if (p > 1) {
            const double step = (upper - lower) / static_cast<double>(p - 1);
            for (int i = 1; i <= p - 2; ++i) var->Points.push_back(lower + i * step);
            var->Points.push_back(upper);
        }
        state.KnowledgeBase.Lingvars.Add(std::move(var));
    }
}

void LoadLingvar(ShellState& state) {
    const std::string name = LingvarFileName(state.KBFileName);
    std::vector<std::string> lines;
    common::FileError why;
    std::string warning;
    if (!common::ReadTextLines(name, lines, &why, &warning)) {
        // Like a missing file, one that cannot be read leaves the variables undescribed.
        state.UI.ShowWarning(why.Missing() ? "Не найден файл "_cp + name + "!" : common::ReadFailureMessage(name, why));
        return;
    }
    if (!warning.empty()) state.UI.ShowMessage(warning);
    LoadLingvarLines(state, lines);
}

}  // namespace vornik
