// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/console/VerifyCommand.h"

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "shell/verify/Graph.h"
#include "shell/verify/Verify.h"

using namespace common::literals;

namespace vornik::console {

// Verifies the file, prints the result and then draws the graph if one was asked for. Findings
// that are not errors still end in kExitDone.
int RunVerify(Terminal& term, const Options& o, const Environment& env) {
    // Names are the file system's: any it allows is taken.
    const std::string kbName = common::PathFromNative(o.KBFile);
    const std::string graphName = o.GraphFile ? common::PathFromNative(*o.GraphFile) : std::string();
    common::FileError why;
    // Asked before VerifyFile, so that a missing file and an unreadable one each get their own
    // message.
    if (!common::CanReadFile(kbName, &why)) {
        term.PrintError(why.Missing() ? "Не найден файл "_cp + kbName + "!" : common::ReadFailureMessage(kbName, why));
        return kExitFailed;
    }
    const verify::Result r = verify::VerifyFile(kbName, env.Locale);
    if (o.Json) {
        // Standard output carries only the JSON lines in this mode; the notices further down go to
        // standard error.
        for (const std::string& line : verify::JsonLines(r)) term.Print(line);
    } else {
        for (const verify::Finding& f : r.Findings) term.Print(verify::FormatFinding(f, kbName));
        term.Print(verify::SummaryLine(r));
    }
    if (o.GraphFile) {
        // Only a notice: the drawing goes on, with the nodes that NodesToDraw picks.
        if (r.Rules > verify::kLargestDrawn)
            term.PrintError("В базе знаний больше "_cp + std::to_string(verify::kLargestDrawn) +
                            (r.Findings.empty() ? " правил: нарисована часть графа вокруг целей"_cp
                                                : " правил: нарисована часть графа вокруг первой находки"_cp));
        // The findings are already printed, so a failed write costs the graph and the exit status,
        // not the report.
        try {
            verify::WriteGraph(r.Graph, verify::NodesToDraw(r, nullptr), graphName);
        } catch (const common::RunTimeError& e) {
            term.PrintError(e.Message());
            return kExitFailed;
        }
    }
    return r.Errors > 0 ? kExitFailed : kExitDone;
}

}  // namespace vornik::console
