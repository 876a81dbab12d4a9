// SPDX-License-Identifier: GPL-3.0-or-later
// One ShellState and one engine per run; every command goes through Run, so a run-time error
// or memory exhaustion ends that command in the error box and the session goes on. A scripted
// run that met such an error exits with kExitFailed after it.
#include "shell/console/Console.h"


#include <cerrno>
#include <istream>
#include <memory>
#include <sstream>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "common/text.h"
#include "shell/console/ConsoleDatabase.h"
#include "shell/console/Explanations.h"
#include "shell/console/Options.h"
#include "shell/console/VerifyCommand.h"

using namespace common::literals;

namespace vornik::console {

namespace {

// Answers from a pipe or a device are read up to this much, so that an endless one ends.
constexpr std::size_t kAnswersCap = 16u << 20;

// Standard input as the answers, up to cap bytes (EFBIG beyond).
bool ReadInput(std::istream& in, std::string& bytes, std::size_t cap, common::FileError& why) {
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        const auto n = static_cast<std::size_t>(in.gcount());
        if (bytes.size() + n > cap) {
            why.Number = EFBIG;
            return false;
        }
        bytes.append(buf, n);
    }
    if (in.bad()) {
        why.Number = EIO;
        why.Reason = common::SystemReason(EIO);
        return false;
    }
    return true;
}

// The engine's RunCommand, and memory exhaustion reported the same way.
template <class F>
bool Run(IShellUI& ui, F&& command) {
    // The result tells whether the command went through. RunVornikOn stops on false; the
    // interactive loop mostly ignores it and shows the menu again.
    return common::CatchOutOfMemory([&] { return RunCommand(ui, command); },
                                    [&](const std::string& message) { ui.ShowError(message); });
}

// "a/b.klb" gives "a", and a bare name gives an empty string.
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    // A file in the root folder keeps its slash: "/b.klb" gives "/", where a plain cut would give
    // the same empty string as a bare name.
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// The goal list (the main window's combo box): a goal by its exact text, else ignoring case.
int FindGoalItem(const std::vector<std::string>& items, const std::string& goal) {
    // The exact pass covers the whole list first, so of the goals "A" and "a" the name "a" finds
    // the second.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == goal) return static_cast<int>(i);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (common::AnsiSameText(items[i], goal)) return static_cast<int>(i);
    return -1;
}

std::string JoinItems(const std::vector<std::string>& items) {
    std::string s;
    for (const std::string& i : items) s += (s.empty() ? ""_cp : ", "_cp) + i;
    return s;
}

// Usage that follows an option error goes to the error stream; requested help goes to normal
// output.
void PrintUsage(Terminal& term, bool toError) {
    for (const std::string& line : UsageLines()) {
        if (toError) term.PrintError(line);
        else term.Print(line);
    }
}

// A name from the command line as the programs' text; any name the file system allows is taken.
bool NameFromCommandLine(Terminal&, const std::string& native, std::string& name) {
    name = common::PathFromNative(native);
    return true;
}

// Quit has no entry in SolutionMenu; ReadCommand recognises it separately.
enum class Command { SelectGoal, Search, Next, Trace, Facts, Clear, How, Quit };

struct MenuItem {
    Command Cmd;
    std::string Text;
};

// The order sets the numbers the user types: PrintMenu shows position i as i + 1 and ReadCommand
// maps it back through the same table. An entry inserted in the middle renumbers those after it.
const std::vector<MenuItem>& SolutionMenu() {
    static const std::vector<MenuItem> items = {
        {Command::SelectGoal, "Выбор цели"_cp},         {Command::Search, "Поиск решения"_cp},
        {Command::Next, "Поиск следующего решения"_cp}, {Command::Trace, "Трассировка решения"_cp},
        {Command::Facts, "Просмотр базы данных"_cp},    {Command::Clear, "Очистка базы данных"_cp},
        {Command::How, "Как получено решение"_cp},
    };
    return items;
}

// False when the input ended.
bool ChooseFromGoalList(TEngine& engine, ConsoleUI& ui, Terminal& term) {
    // One copy serves both the printed numbers and the lookup of the answer, so they cannot drift
    // apart.
    const std::vector<std::string> items = ui.GoalItems();
    term.Print(""_cp);
    term.Print("Цели:"_cp);
    for (std::size_t i = 0; i < items.size(); ++i) term.Print("  "_cp + std::to_string(i + 1) + ". "_cp + items[i]);
    for (;;) {
        term.Prompt("Номер или имя цели (пустая строка - выбрать позже): "_cp);
        std::string answer;
        Terminal::Input got = term.ReadLine(answer);
        if (got == Terminal::Input::End) {
            term.Print(""_cp);
            return false;
        }
        if (got == Terminal::Input::Refused) continue;
        ListReply r = InterpretListChoice(items, answer);
        // An empty line is not the end of input: the session goes on, and the goal can still be
        // chosen from the menu.
        if (r.Result == ListReply::Kind::Cancel) return true;
        if (r.Result == ListReply::Kind::Invalid) {
            term.PrintError(r.Message);
            continue;
        }
        const std::string goal = items[static_cast<std::size_t>(r.Index)];
        // The result is dropped on purpose of the return value: a goal that fails to be chosen
        // still leaves input to read, so the caller goes on to the menu.
        Run(ui, [&] { engine.ChooseGoal(goal); });
        return true;
    }
}

void PrintMenu(ConsoleUI& ui, Terminal& term) {
    term.Print(""_cp);
    term.Print(ui.GoalLabel());
    term.Print("Решение:"_cp);
    const auto& menu = SolutionMenu();
    for (std::size_t i = 0; i < menu.size(); ++i) {
        std::string line = "  "_cp + std::to_string(i + 1) + ". "_cp + menu[i].Text;
        // An unavailable entry stays in the list with a note, so the other numbers do not shift.
        if (menu[i].Cmd == Command::SelectGoal && !ui.SelectGoalEnabled()) line += " (недоступно)"_cp;
        term.Print(line);
    }
    term.Print("  0. Выход"_cp);
}

// Has three outcomes: true with cmd set, false with ended set when input is over, and false alone
// when the line gave no command and the menu should be shown again.
bool ReadCommand(Terminal& term, Command& cmd, bool& ended) {
    term.Prompt("Команда: "_cp);
    std::string answer;
    Terminal::Input got = term.ReadLine(answer);
    if (got == Terminal::Input::End) {
        term.Print(""_cp);
        ended = true;
        return false;
    }
    if (got == Terminal::Input::Refused) return false;
    std::string a = common::Trim(answer);
    if (a.empty()) return false;
    // Checked before the table, which holds neither "0" nor this word.
    if (a == "0" || common::AnsiSameText(a, "Выход"_cp)) {
        cmd = Command::Quit;
        return true;
    }
    std::vector<std::string> texts;
    for (const MenuItem& m : SolutionMenu()) texts.push_back(m.Text);
    // Accepts the command's text in any case or its number: "2" gives index 1, which is Search.
    int i = FindMenuEntry(texts, a);
    if (i < 0) {
        term.PrintError("Нет такой команды: "_cp + a);
        return false;
    }
    cmd = SolutionMenu()[static_cast<std::size_t>(i)].Cmd;
    return true;
}

}  // namespace

// Clears the goal list, goal text and contexts before loading, so the new base does not mix with
// what an earlier one left. A run-time error anywhere in these steps ends them all, and the caller
// learns of it from the result.
bool OpenKnowledgeBase(TEngine& engine, const std::string& fileName) {
    ShellState& s = engine.State;
    IShellUI& ui = s.UI;
    return Run(ui, [&] {
        s.KBFileName = fileName;
        if (s.KBFileName.empty()) return;
        ui.ClearGoalItems();
        ui.SetGoalText(std::string());
        ui.SetGoalListEnabled(true);
        // The main window would show the file's text here; a terminal has no such pane.
        s.GoalContexts.clear();
        if (s.FactBase.Context) s.FactBase.Context->Goal.clear();
        ui.SetGoalLabel("Цель: "_cp);
        // Reset before the load because it is tested right after it: LoadLingvar runs only if the
        // flag is set by then.
        s.HasLingvarSlots = false;
        LoadKnowledgeFile(s, s.KBFileName);
        ui.ClearSolutions();
        if (s.HasLingvarSlots) LoadLingvar(s);
    });
}

void RunInteractive(TEngine& engine, ConsoleUI& ui, Terminal& term) {
    if (!ui.Caption().empty()) term.Print(ui.Caption());
    // With a single goal or none there is nothing to ask. False means that the input ended, and so
    // does the session.
    if (ui.GoalItems().size() > 1 && !ChooseFromGoalList(engine, ui, term)) return;
    for (;;) {
        // Input can also run out inside a command that asks questions, not just at the command
        // prompt; this stops before another menu is printed.
        if (ui.InputEnded()) return;
        PrintMenu(ui, term);
        Command cmd = Command::Quit;
        bool ended = false;
        if (!ReadCommand(term, cmd, ended)) {
            if (ended) return;
            continue;
        }
        switch (cmd) {
        case Command::Quit: return;
        case Command::SelectGoal:
            // The entry can still be typed while it is marked unavailable, so it is refused here.
            if (!ui.SelectGoalEnabled()) {
                term.PrintError("Команда \"Выбор цели\" недоступна: цель уже выбрана"_cp);
                break;
            }
            Run(ui, [&] { engine.Select_Goal(); });
            break;
        case Command::Search: Run(ui, [&] { engine.Solution_Search(); }); break;
        case Command::Next: Run(ui, [&] { engine.NextSolution(); }); break;
        case Command::Trace:
            term.Print(""_cp);
            term.Print("Трассировка"_cp);
            for (std::string_view line : ui.TraceLines()) term.Print(line);
            break;
        case Command::Facts: {
            term.Print(""_cp);
            term.Print("База данных"_cp);
            for (const std::string& line : engine.State.FactBase.ViewerLines()) term.Print(line);
            break;
        }
        case Command::Clear:
            // The confirmation appears only if the clearing went through; otherwise Run has
            // already reported the error.
            if (Run(ui, [&] { engine.ClearFactBase(); })) term.Print("База данных очищена"_cp);
            break;
        case Command::How:
            term.Print(""_cp);
            for (const std::string& line : HowLines(engine.HowTrees())) term.Print(line);
            break;
        }
    }
}

namespace {

// What a run consults: the knowledge base, the facts and the engine over them.
struct Session {
    // State is declared before Engine because Engine is built over it; members are destroyed in
    // reverse, so Engine goes first.
    Session(ConsoleUI& ui, const Environment& env) : State(ui, env.Clock, env.Locale), Engine(State) {}
    ShellState State;
    TEngine Engine;
};

int RunVornikOn(Terminal& term, const std::vector<std::string>& args, const Environment& env) {
    Options o;
    std::string error;
    if (!ParseOptions(args, o, error)) {
        term.PrintError(error);
        term.PrintError(""_cp);
        PrintUsage(term, true);
        return kExitBadOptions;
    }
    if (o.RunMode == Options::Mode::Help) {
        PrintUsage(term, false);
        return kExitDone;
    }
    if (o.RunMode == Options::Mode::Verify) return RunVerify(term, o, env);

    std::string kbName, traceName, answersName;
    if (!NameFromCommandLine(term, o.KBFile, kbName)) return kExitBadOptions;
    if (o.TraceFile && !NameFromCommandLine(term, *o.TraceFile, traceName)) return kExitBadOptions;
    if (o.AnswersFile && !NameFromCommandLine(term, *o.AnswersFile, answersName)) return kExitBadOptions;
    // "-" is standard input, as for other Unix programs; no file of that name is made or read.
    const bool traceToOutput = o.TraceFile && *o.TraceFile == "-";
    std::vector<std::string> answers;
    if (o.AnswersFile) {
        std::string bytes;
        common::FileError why;
        const bool read = *o.AnswersFile == "-" ? ReadInput(term.In(), bytes, kAnswersCap, why)
                                                : common::ReadStreamBytes(answersName, bytes, kAnswersCap, &why);
        const std::string shown = *o.AnswersFile == "-" ? "(стандартный ввод)"_cp : answersName;
        if (!read && why.Number == EFBIG) {
            term.PrintError("Файл ответов слишком велик: "_cp + shown + " (больше 16 МБ)"_cp);
            return kExitFailed;
        }
        if (!read) {
            term.PrintError("Не удалось прочитать файл ответов "_cp + shown + ": "_cp + why.Reason);
            return kExitFailed;
        }
        try {
            std::string warning;
            answers = common::DecodeTextLines(bytes, shown, &warning);
            if (!warning.empty()) term.PrintError(warning);
        } catch (const common::RunTimeError& e) {
            term.PrintError(e.Message());
            return kExitFailed;
        }
    }

    const bool interactive = o.RunMode == Options::Mode::Console && !o.Scripted();
    term.HoldOutput(!interactive);
    ConsoleUI ui(term, interactive ? ConsoleUI::Mode::Interactive : ConsoleUI::Mode::Scripted, env.Opener,
                 env.Locale);
    ui.SetAnswers(std::move(answers));
    ui.SetBaseFolder(FolderOf(kbName));
    auto session = std::make_unique<Session>(ui, env);
    // Left reachable from a static, so that a leak checker sees no leak.
    struct Leave {
        std::unique_ptr<Session>& session;
        bool on;
        ~Leave() {
            static Session* left = nullptr;
            if (on) left = session.release();
        }
    } leave{session, env.LeaveStateAtExit};
    ShellState& state = session->State;
    TEngine& engine = session->Engine;
    std::unique_ptr<ConsoleDatabase> database;
    if (env.Databases) {
        database = std::make_unique<ConsoleDatabase>(state, *env.Databases);
        ui.SetDatabase(database.get());
    }
    engine.MaxInferenceSteps = o.MaxSteps ? o.MaxSteps : env.MaxInferenceSteps;
    ui.SetWhy([&engine] { return engine.WhyLines(); });
    // A scripted run shows its trace only through the trace file.
    ui.SetKeepTrace(interactive || o.TraceFile.has_value());
    // Explanations are asked for at the terminal ("??", the menu) or by --explain only.
    engine.RecordExplanations(interactive || o.Explain);

    // A missing file is the loader's own warning; a folder or device is refused here, before
    // the loader would take it for a missing file.
    common::FileError why;
    const bool readable = common::CanReadFile(kbName, &why);
    if (!readable && !why.Missing()) {
        term.PrintError(common::ReadFailureMessage(kbName, why));
        return kExitFailed;
    }
    const bool loaded = OpenKnowledgeBase(engine, kbName);

    if (o.RunMode == Options::Mode::Check) {
        term.Print("Фреймов: "_cp + std::to_string(state.KnowledgeBase.Frames.Count()) + ", правил: "_cp +
                   std::to_string(state.KnowledgeBase.Rules.Count()) + ", целей: "_cp +
                   std::to_string(ui.GoalItems().size()) + ", лингвистических переменных: "_cp +
                   std::to_string(state.KnowledgeBase.Lingvars.Count()) + ", сообщений: "_cp +
                   std::to_string(ui.BoxCount()));
        return readable && ui.BoxCount() == 0 ? kExitDone : kExitFailed;
    }
    // A knowledge base read part way would answer with what happened to be read.
    if (!readable || !loaded) return kExitFailed;
    if (interactive) {
        RunInteractive(engine, ui, term);
        return kExitDone;
    }

    int goal = FindGoalItem(ui.GoalItems(), *o.Goal);
    if (goal < 0) {
        term.PrintError("В базе знаний нет цели "_cp + *o.Goal + "; цели: "_cp + JoinItems(ui.GoalItems()));
        return kExitBadOptions;
    }
    const std::string goalName = ui.GoalItems()[static_cast<std::size_t>(goal)];
    // After a failed command the run stops; the trace still records how far it came.
    // After each command that searched: "Решений больше нет" runs no search, so it has none.
    auto explain = [&, searches = 0]() mutable {
        if (!o.Explain || engine.Explanations().Searches() == searches) return;
        searches = engine.Explanations().Searches();
        for (const std::string& line : HowLines(engine.HowTrees())) term.Print(line);
        term.Print(""_cp);
    };
    bool ok = Run(ui, [&] { engine.ChooseGoal(goalName); }) && Run(ui, [&] { engine.Solution_Search(); });
    if (ok) explain();
    for (int i = 0; ok && i < o.Next; ++i) {
        ok = Run(ui, [&] { engine.NextSolution(); });
        if (ok) explain();
    }
    if (traceToOutput) {
        for (std::string_view line : ui.TraceLines()) term.Print(line);
    } else if (o.TraceFile) {
        // Standard output named as a file (/dev/stdout) gets the trace after the solution lines.
        term.Flush();
        if (!Run(ui, [&] { common::WriteFileOrStream(traceName, common::JoinCrLf(ui.TraceLines())); })) ok = false;
    }
    return ok ? kExitDone : kExitFailed;
}

}  // namespace

int RunVornik(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
              const Environment& env) {
    Terminal term(in, out, err);
    // Stays in force if memory runs out before RunVornikOn returns a code.
    int code = kExitFailed;
    // Memory exhaustion outside the commands (the answers, the trace lines) ends the run.
    common::CatchOutOfMemory(
        [&] {
            code = RunVornikOn(term, args, env);
            return true;
        },
        [&](const std::string& message) { term.PrintError(message); });
    // Must come before the test below, since held output can fail to be written as late as this.
    term.Flush();
    if (term.OutputFailed()) {
        std::string m = "Не удалось записать стандартный вывод"_cp;
        // Zero means there is no system reason to add.
        if (term.OutputError() != 0) m += ": "_cp + common::SystemReason(term.OutputError());
        term.PrintError(m);
        // Only success is replaced, so kExitBadOptions still reaches the caller.
        if (code == kExitDone) code = kExitFailed;
    }
    return code;
}

}  // namespace vornik::console
