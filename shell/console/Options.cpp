// SPDX-License-Identifier: GPL-3.0-or-later
// Options may come in any order; each may be given once. --goal, --answers, --next and --trace
// belong to a scripted run of --console and are refused elsewhere.
#include "shell/console/Options.h"

#include "common/cp1251.h"
#include "common/numbers.h"
#include "shell/console/Terminal.h"

using namespace common::literals;

namespace vornik::console {

namespace {

// Turns the argument list into an Options value, or into one cp1251 error message. ParseOptions
// first walks the arguments once, storing values and noting which options were seen, and then
// checks the combinations, which is why order on the command line does not matter. RunMode is set
// last, just before each successful return. After a false return the Options may be partly filled
// and should not be used.
std::string Quoted(const std::string& utf8) {
    return "\""_cp + common::Utf8ToCp1251Lossy(utf8) + "\""_cp;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    // The reset matters for a reused object: several duplicate checks below look at the fields of
    // o themselves, and leftovers would be reported as given twice.
    o = Options{};
    bool console = false, check = false, help = false, next = false, verify = false, format = false;
    // Moves the caller's index onto the value, so the loop does not read it as an option. The next
    // argument is taken whatever it looks like: "--goal --trace" makes "--trace" the goal.
    auto value = [&](std::size_t& i, std::string& out) {
        if (i + 1 >= args.size()) {
            error = "После "_cp + Quoted(args[i]) + " нужно значение"_cp;
            return false;
        }
        out = args[++i];
        return true;
    };
    auto once = [&](bool seen, const std::string& name) {
        if (seen) error = "Параметр "_cp + Quoted(name) + " задан дважды"_cp;
        return !seen;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--console" || a == "--check") {
            // A reference, so the shared branch marks whichever of the two options was given.
            bool& flag = a == "--console" ? console : check;
            // The duplicate test runs first, so a repeated option at the end of the line is
            // reported as repeated, not as lacking a value.
            if (!once(flag, a) || !value(i, v)) return false;
            flag = true;
            o.KBFile = v;
        } else if (a == "--verify") {
            if (!once(verify, a) || !value(i, v)) return false;
            verify = true;
            // The three modes share this field and a later one overwrites it; that does no harm,
            // as mixing modes is refused after the loop.
            o.KBFile = v;
        } else if (a.rfind("--format=", 0) == 0) {
            // Checked under the bare name, so "--format=json --format=text" counts as the same
            // option given twice.
            if (!once(format, "--format")) return false;
            if (a != "--format=json" && a != "--format=text") {
                error = "Формат проверки может быть только json или text: "_cp + Quoted(a);
                return false;
            }
            format = true;
            o.Json = a == "--format=json";
        } else if (a == "--graph") {
            if (!once(o.GraphFile.has_value(), a) || !value(i, v)) return false;
            o.GraphFile = v;
        } else if (a == "--goal") {
            if (!once(o.Goal.has_value(), a) || !value(i, v)) return false;
            std::string goal, message;
            // The goal is converted here, unlike the file paths, which stay in UTF-8; text that
            // cannot be converted is refused with the converter's reason.
            if (!TerminalToCp1251(v, goal, message)) {
                error = "Имя цели: "_cp + message;
                return false;
            }
            o.Goal = goal;
        } else if (a == "--answers") {
            if (!once(o.AnswersFile.has_value(), a) || !value(i, v)) return false;
            o.AnswersFile = v;
        } else if (a == "--trace") {
            if (!once(o.TraceFile.has_value(), a) || !value(i, v)) return false;
            o.TraceFile = v;
        } else if (a == "--explain") {
            if (!once(o.Explain, a)) return false;
            o.Explain = true;
        } else if (a == "--next") {
            if (!once(next, a) || !value(i, v)) return false;
            long long n = 0;
            if (!common::TryStrToInt(v, n) || n < 0 || n > 1000000) {
                error = "Число после --next должно быть целым от 0 до 1000000: "_cp + Quoted(v);
                return false;
            }
            // Needs its own flag because 0 is an accepted value, so o.Next cannot show whether the
            // option was given.
            next = true;
            o.Next = static_cast<int>(n);
        } else if (a == "--max-steps") {
            // Here the field can serve as the marker: accepted values start at 1, so 0 means not
            // given yet.
            if (!once(o.MaxSteps != 0, a) || !value(i, v)) return false;
            long long n = 0;
            if (!common::TryStrToInt(v, n) || n < 1) {
                error = "Число после --max-steps должно быть целым не меньше 1: "_cp + Quoted(v);
                return false;
            }
            o.MaxSteps = n;
        } else {
            error = "Неизвестный параметр "_cp + Quoted(a);
            return false;
        }
    }
    // Comes after the loop but before the combination checks: "--help --foo" still fails, while
    // "--help --console a --check b" shows the help.
    if (help) {
        o.RunMode = Options::Mode::Help;
        return true;
    }
    if (console && check) {
        error = "Параметры --console и --check несовместимы"_cp;
        return false;
    }
    if (verify && (console || check)) {
        error = "Параметр --verify несовместим с --console и --check"_cp;
        return false;
    }
    if (!verify && (format || o.GraphFile)) {
        error = "Параметры --format и --graph действуют только вместе с --verify"_cp;
        return false;
    }
    if (verify) {
        if (o.Goal || o.AnswersFile || o.TraceFile || next || o.Explain) {
            error = "С параметром --verify задаются только --format и --graph"_cp;
            return false;
        }
        // An empty argument is a value to the loop, so --verify "" gets this far and is refused
        // here; the graph name is tested only when given.
        if (o.KBFile.empty() || (o.GraphFile && o.GraphFile->empty())) {
            error = "Пустое имя файла"_cp;
            return false;
        }
        o.RunMode = Options::Mode::Verify;
        return true;
    }
    if (!console && !check) {
        error = "Не задан файл базы знаний"_cp;
        return false;
    }
    if (o.KBFile.empty()) {
        error = "Пустое имя файла базы знаний"_cp;
        return false;
    }
    // Gathers what needs a goal. MaxSteps is left out, so a step budget is accepted with --console
    // alone.
    bool scriptedOnly = o.AnswersFile || o.TraceFile || next || o.Explain;
    if (check && o.MaxSteps) {
        error = "С параметром --check задаётся только файл базы знаний"_cp;
        return false;
    }
    if (check && (o.Goal || scriptedOnly)) {
        error = "С параметром --check задаётся только файл базы знаний"_cp;
        return false;
    }
    // The goal is what makes a run scripted, so without it these options would have nothing to act
    // on.
    if (console && !o.Goal && scriptedOnly) {
        error = "Параметры --answers, --next, --trace и --explain действуют только вместе с --goal"_cp;
        return false;
    }
    o.RunMode = check ? Options::Mode::Check : Options::Mode::Console;
    return true;
}

}  // namespace vornik::console
