// SPDX-License-Identifier: GPL-3.0-or-later
// Reading never trusts a count: every record and every term consumes at least one line, the end
// of the lines stops the reading with the run-time error, and a scale is built only after the
// grade lines that back it have been read.
#include <cstddef>
#include <memory>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "common/numbers.h"
#include "common/text.h"
#include "editor/model/LingvFile.h"

namespace brenmar {

using namespace common::literals;

namespace {

// Points of variables without terms cost memory that no line of the file pays for; together
// they may not exceed this (8 MB), far beyond what a drawn membership function needs.
constexpr long long kMaxPointsWithoutTerms = 1000000;

class LineReader {
public:
    explicit LineReader(const std::vector<std::string>& lines) : lines_(lines) {}

    const std::string& Text() {
        if (next_ >= lines_.size()) throw common::RunTimeError("Неожиданный конец файла лингвистических переменных"_cp);
        return lines_[next_++];
    }
    // Past the end a number line reads as empty, which fails as a number.
    long long Whole() { return common::StrToInt(NumberText()); }
    // Written under the editor's locale, possibly another machine's: either separator.
    double Real(const common::Locale&) { return common::StrToFloatEither(NumberText()); }

private:
    std::string NumberText() { return next_ < lines_.size() ? lines_[next_++] : std::string(); }

    const std::vector<std::string>& lines_;
    std::size_t next_ = 0;
};

}  // namespace

std::vector<double> ScalePoints(double lower, double upper, long long count) {
    std::vector<double> points{lower};
    if (count > 1) {
        const double step = (upper - lower) / static_cast<double>(count - 1);
        for (long long i = 1; i <= count - 2; ++i) points.push_back(lower + static_cast<double>(i) * step);
        points.push_back(upper);
    }
    return points;
}

std::vector<double> FormedScale(double lower, double upper, long long count, const common::Locale& locale) {
    if (count <= 1) return {lower};
    const long long whole = common::RoundHalfEven(upper - lower) / count;
    const double step = whole != 0 ? static_cast<double>(whole) : (upper - lower) / static_cast<double>(count);
    const double last = lower + static_cast<double>(count - 1) * step;
    return ScalePoints(lower, common::StrToFloat(common::FloatToStr(last, locale), locale), count);
}

std::string LingvFileName(const std::string& kbFileName) {
    const std::size_t keep = kbFileName.size() >= 3 ? kbFileName.size() - 3 : 0;
    return kbFileName.substr(0, keep) + "lvd";
}

void LoadLingvLines(EditorState& state, const std::vector<std::string>& lines) {
    LineReader in(lines);
    const long long count = in.Whole();
    long long unbackedPoints = 0;
    for (long long v = 0; v < count; ++v) {
        auto lingv = std::make_shared<TLingv>();
        lingv->Name = in.Text();
        const double lower = in.Real(state.Locale);
        const double upper = in.Real(state.Locale);
        const long long points = in.Whole();
        const long long terms = in.Whole();
        // Terms first: their grade lines are what bounds the count of points.
        for (long long t = 0; t < terms; ++t) {
            auto term = std::make_shared<tvalue>();
            term->Name = in.Text();
            for (long long g = 0; g < points; ++g) term->Grades.push_back(in.Real(state.Locale));
            lingv->Terms.push_back(term);
            state.CurrentTerm = std::move(term);
        }
        if (terms <= 0 && points > 1) {
            if (points > kMaxPointsWithoutTerms - unbackedPoints)
                throw common::RunTimeError("Число "_cp + std::to_string(points) + " вне допустимого диапазона 0.."_cp +
                                           std::to_string(kMaxPointsWithoutTerms - unbackedPoints));
            unbackedPoints += points;
        }
        lingv->Points = ScalePoints(lower, upper, points);
        if (points > 1) lingv->Step = (upper - lower) / static_cast<double>(points - 1);
        state.Lingvars.push_back(lingv);
        state.CurrentLingv = std::move(lingv);
    }
}

void LoadLingv(EditorState& state) {
    const std::string name = LingvFileName(state.KBFileName);
    std::vector<std::string> lines;
    if (!common::ReadTextLines(name, lines)) {
        state.UI.ShowWarning("Не найден файл описания лингвистических переменных "_cp + name);
        return;
    }
    LoadLingvLines(state, lines);
}

std::string LingvText(const EditorState& state) {
    std::vector<std::string> out;
    auto real = [&](double v) { return common::FloatToStr(v, state.Locale); };
    out.push_back(std::to_string(state.Lingvars.size()));
    for (const auto& lingv : state.Lingvars) {
        out.push_back(lingv->Name);
        // A variable without a scale yet still gets both ends, so the file stays readable.
        out.push_back(real(lingv->Points.empty() ? 0.0 : lingv->Points.front()));
        out.push_back(real(lingv->Points.empty() ? 0.0 : lingv->Points.back()));
        out.push_back(std::to_string(lingv->Points.size()));
        out.push_back(std::to_string(lingv->Terms.size()));
        for (const auto& term : lingv->Terms) {
            out.push_back(term->Name);
            // Exactly one grade line per point, or every record after this one would shift.
            for (std::size_t i = 0; i < lingv->Points.size(); ++i)
                out.push_back(real(i < term->Grades.size() ? term->Grades[i] : 0.0));
        }
    }
    return common::JoinCrLf(out);
}

void SaveLingv(EditorState& state) {
    common::WriteFileSafely(LingvFileName(state.KBFileName), LingvText(state));
}

}  // namespace brenmar
