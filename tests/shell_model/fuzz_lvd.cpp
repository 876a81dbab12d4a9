// SPDX-License-Identifier: GPL-3.0-or-later
// The ".lvd" reader over arbitrary bytes. The first byte picks the decimal separator. Every
// input ends with the variables read or the run-time error, in time and memory bounded by
// the input's length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.h"
#include "common/files.h"
#include "common/locale.h"
#include "tests/support/RecordingUI.h"
#include "shell/model/ShellState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    common::Locale locale;
    locale.DecimalSeparator = (data[0] & 1) ? '.' : ',';
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    vornik::RecordingUI ui;
    common::FixedClock clock{common::DateTime{2001, 3, 12, 10, 15, 2}};
    vornik::ShellState state(ui, clock, locale);
    state.KBFileName = "fuzz.klb";
    try {
        vornik::LoadLingvarLines(state, common::DecodeTextLines(bytes, "fuzz.lvd"));
    } catch (const common::RunTimeError&) {
    }
    for (const auto& v : state.KnowledgeBase.Lingvars)
        for (const auto& t : v->Terms)
            // One grade per point, except that a count of 0 or less gives one point and no grades.
            if (v->Points.size() > 1 ? t.Grades.size() != v->Points.size() : t.Grades.size() > 1) __builtin_trap();
    return 0;
}
