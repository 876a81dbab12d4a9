// SPDX-License-Identifier: GPL-3.0-or-later
// An answer that means nothing is reported and the loader waits for the next one, so a
// scripted run that has run out of answers closes the loader.
#include "shell/console/ConsoleDatabase.h"

#include "common/cp1251.h"
#include "common/text.h"
#include "shell/console/Answers.h"

using namespace common::literals;

namespace vornik::console {

// Turns the database loader's screens into printed lines and the lines typed back into loader
// choices. Load wraps its three callbacks in a TerminalWindow and hands that, with the loader kept
// in the object, to db::RunFrameLoader. The window's Show prints a screen through
// LoaderScreenLines, while NextChoice keeps reading until InterpretLoaderAnswer yields a choice or
// the read callback returns false. Button words count only while the screen has that button
// enabled, and PromptOf offers the words by the same flags.
std::optional<db::LoaderChoice> InterpretLoaderAnswer(const db::LoaderScreen& screen, const std::string& raw,
                                                      std::string& message) {
    using Kind = db::LoaderChoice::Kind;
    const std::string answer = common::Trim(raw);
    // Tested after trimming, so a line of blanks closes the loader too and never reaches the list
    // lookup.
    if (answer.empty()) return db::LoaderChoice{Kind::Close, -1};
    const int entry = FindMenuEntry(screen.ListBox1, answer);
    // List values win over the words below: if the list holds a value "OK", that answer chooses
    // the entry instead of pressing the button.
    if (entry >= 0) return db::LoaderChoice{Kind::Choose, entry};
    auto is = [&](const char* cp) { return common::AnsiSameText(answer, cp); };
    const std::string read = "Читать параметры из БД"_cp, readShort = "Ч"_cp, readWord = "Читать"_cp;
    // The first literal is in Cyrillic letters that look like the Latin "OK"; both spellings are
    // accepted, whichever keyboard layout is on.
    const std::string okCyr = "ОК"_cp, cancel = "Отмена"_cp, close = "Закрыть"_cp;
    if (is(read.c_str()) || is(readShort.c_str()) || is(readWord.c_str())) {
        // When the button is disabled no branch returns, and control drops to the "unavailable"
        // message at the end, not to the unknown-answer one.
        if (screen.Button2Enabled) return db::LoaderChoice{Kind::Read, -1};
    } else if (is("OK") || is(okCyr.c_str())) {
        if (screen.Button3Enabled) return db::LoaderChoice{Kind::Ok, -1};
    } else if (is(cancel.c_str())) {
        if (screen.Button4Enabled) return db::LoaderChoice{Kind::Cancel, -1};
    } else if (is(close.c_str())) {
        return db::LoaderChoice{Kind::Close, -1};
    } else {
        message = screen.ListBox1.empty() ? "Нет такой команды: "_cp + answer
                                          : "Нет такого значения в списке: "_cp + answer;
        return std::nullopt;
    }
    message = "Команда недоступна: "_cp + answer;
    return std::nullopt;
}

std::vector<std::string> LoaderScreenLines(const db::LoaderScreen& s) {
    std::vector<std::string> lines;
    lines.push_back(""_cp);
    lines.push_back("Загрузка фрейма из базы данных"_cp);
    lines.push_back("Фрейм: "_cp + s.Edit5 + ", слот: "_cp + s.Edit6);
    lines.push_back(s.Edit2);
    for (const std::string& m : s.Memo1) lines.push_back("  "_cp + m);
    lines.push_back("SQL: "_cp + s.Edit4);
    lines.push_back("Прочитано: "_cp + s.Edit3);
    if (!s.Status.empty()) lines.push_back(s.Status);
    if (s.ListBox1.empty()) {
        lines.push_back(s.Edit1);
    } else {
        lines.push_back("Выберите значение параметра "_cp + s.Edit1 + " из списка значений"_cp);
        // Numbers shown start at 1 while Choose carries a zero-based index, so the first value is
        // printed as 1 and chosen as 0.
        for (std::size_t i = 0; i < s.ListBox1.size(); ++i)
            lines.push_back("  "_cp + std::to_string(i + 1) + ". "_cp + s.ListBox1[i]);
    }
    return lines;
}

namespace {

std::string PromptOf(const db::LoaderScreen& s) {
    std::string p;
    // With an empty list and only Button2 enabled, the prompt offers just the read command and the
    // blank line.
    if (!s.ListBox1.empty() && s.Button3Enabled) p += "Номер или текст значения, "_cp;
    if (s.Button2Enabled) p += "Ч - Читать параметры из БД, "_cp;
    if (s.Button3Enabled) p += "OK, "_cp;
    if (s.Button4Enabled) p += "Отмена, "_cp;
    return p + "пустая строка - Закрыть: "_cp;
}

class TerminalWindow : public db::ILoaderWindow {
public:
    TerminalWindow(const ConsoleDatabase::ShowLine& show, const ConsoleDatabase::ReadLine& read,
                   const ConsoleDatabase::ShowProblem& problem)
        : show_(show), read_(read), problem_(problem) {}

    void Show(const db::LoaderScreen& screen) override {
        for (const std::string& line : LoaderScreenLines(screen)) show_(line);
    }
    std::optional<db::LoaderChoice> NextChoice(const db::LoaderScreen& screen) override {
        for (;;) {
            std::string answer, message;
            // A rejected answer repeats only the prompt; the screen is not printed again.
            if (!read_(PromptOf(screen), answer)) return std::nullopt;
            std::optional<db::LoaderChoice> c = InterpretLoaderAnswer(screen, answer, message);
            if (c) return c;
            problem_(message);
        }
    }

private:
    // Held by reference, not copied: the callbacks must outlive the window, which holds because
    // the window is a local of Load.
    const ConsoleDatabase::ShowLine& show_;
    const ConsoleDatabase::ReadLine& read_;
    const ConsoleDatabase::ShowProblem& problem_;
};

}  // namespace

ConsoleDatabase::ConsoleDatabase(ShellState& state, db::IConnector& connector) : loader_(state, connector) {}

DatabaseResult ConsoleDatabase::Load(const DatabaseRequest& request, const ShowLine& show, const ReadLine& read,
                                     const ShowProblem& problem) {
    TerminalWindow window(show, read, problem);
    return db::RunFrameLoader(loader_, request, window);
}

}  // namespace vornik::console
