// SPDX-License-Identifier: GPL-3.0-or-later
// Every question is asked again at the terminal until it gets a usable answer; a scripted
// answer that does not fit its question cancels that question, with a message.
#include "shell/console/ConsoleUI.h"

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "common/text.h"
#include "shell/console/ConsoleDatabase.h"

using namespace common::literals;

namespace vornik::console {

namespace {

// Implements the shell's user interface over a Terminal, with each question taking one of two
// routes. Interactive mode prints the question and loops until the Interpret function for it
// accepts a line, whereas Scripted mode takes one entry from answers_ and drops the question if
// that entry is invalid. Both routes share the same interpreters and reply conversions, so an
// answer means the same in either mode. Comment and document names go through Locate, which
// depends on the folder given to SetBaseFolder. Database frames are passed to the ConsoleDatabase,
// with callbacks leading back to these same reading and printing methods.
QuestionKind KindOf(const ValueQuestion& q) {
    if (!q.Menu.empty()) return q.NumberAllowed ? QuestionKind::LingvarChoice : QuestionKind::Choice;
    return q.NumericInput ? QuestionKind::Number : QuestionKind::Text;
}

std::string PromptOf(const ValueQuestion& q, bool why) {
    std::string p;
    switch (KindOf(q)) {
    case QuestionKind::Choice: p = "Номер или текст значения"_cp; break;
    case QuestionKind::LingvarChoice: p = "Значение из меню (текстом) или число"_cp; break;
    case QuestionKind::Text: p = "Значение"_cp; break;
    case QuestionKind::Number: p = "Число"_cp; break;
    }
    p += " (пустая строка - Отмена, ! - Прервать"_cp;
    if (q.TextComment) p += ", ? - Комментарий"_cp;
    if (why) p += ", ?? - Почему?"_cp;
    return p + "): "_cp;
}

// An Entry carries its menu index and no text, a Typed reply carries index -1 and the text.
// Invalid would fall into the default and become Cancel, so callers deal with it before
// converting.
ValueAnswer ToAnswer(const ValueReply& r) {
    switch (r.Result) {
    case ValueReply::Kind::Entry: return {DialogResult::Ok, r.Index, {}};
    case ValueReply::Kind::Typed: return {DialogResult::Ok, -1, r.Text};
    case ValueReply::Kind::Break: return {DialogResult::Break, -1, {}};
    default: return {DialogResult::Cancel, -1, {}};
    }
}

}  // namespace

ConsoleUI::ConsoleUI(Terminal& terminal, Mode mode, IOpener& opener, const common::Locale& locale)
    : term_(terminal), mode_(mode), opener_(opener), locale_(locale) {}

void ConsoleUI::SetAnswers(std::vector<std::string> answers) {
    answers_ = std::move(answers);
    // A new list starts from its first entry, even if the previous one was only partly used.
    nextAnswer_ = 0;
}

void ConsoleUI::SetBaseFolder(std::string folder) { baseFolder_ = std::move(folder); }

bool ConsoleUI::PrintedWhy(const std::string& answer) {
    if (!why_ || common::Trim(answer) != "??") return false;
    term_.Print("Почему задаётся вопрос"_cp);
    for (const std::string& line : why_()) term_.Print(line);
    return true;
}

std::string ConsoleUI::Locate(const std::string& name) const { return common::LocateBeside(name, baseFolder_); }

// A comment found only in the current folder is named, since the knowledge base's folder,
// where it was looked for first, had none.
std::string ConsoleUI::FromCurrentFolder(const std::string& path) const {
    // rfind with position 0 tests only the start of the path, so "./a.txt" gets the note and
    // "docs/./a.txt" does not.
    return path.rfind("./", 0) == 0 ? " (из текущего каталога: "_cp + path + ")" : std::string();
}

// In scripted runs window lines leave standard output to AddSolutionLine, so the solutions can be
// captured on their own.
void ConsoleUI::Show(const std::string& line) {
    if (mode_ == Mode::Interactive) term_.Print(line);
    else term_.PrintError(line);
}

void ConsoleUI::AddSolutionLine(const std::string& line) { term_.Print(line); }

void ConsoleUI::ShowMessage(const std::string& text) {
    // Only the three box methods raise this count; messages about unusable answers go straight to
    // PrintError and leave BoxCount unchanged.
    ++boxes_;
    term_.PrintError(text);
}

void ConsoleUI::ShowWarning(const std::string& text) {
    ++boxes_;
    term_.PrintError(text);
}

void ConsoleUI::ShowError(const std::string& text) {
    ++boxes_;
    term_.PrintError(text);
}

bool ConsoleUI::NextAnswer(const std::string& question, std::string& answer) {
    if (nextAnswer_ >= answers_.size()) {
        term_.PrintError("Ответы закончились, вопрос отменён: "_cp + question);
        return false;
    }
    // The entry is used up before it is interpreted, so an invalid one is not offered to the next
    // question.
    answer = answers_[nextAnswer_++];
    return true;
}

bool ConsoleUI::ReadAnswer(const std::string& prompt, std::string& answer) {
    for (;;) {
        term_.Prompt(prompt);
        switch (term_.ReadLine(answer)) {
        case Terminal::Input::Line: return true;
        // The continue belongs to the for loop, not the switch: a refused line brings the prompt
        // up again, and the caller never sees it.
        case Terminal::Input::Refused: continue;
        case Terminal::Input::End:
            // Ends the line the prompt was left on before anything else is printed.
            term_.Print(""_cp);
            inputEnded_ = true;
            return false;
        }
    }
}

ValueAnswer ConsoleUI::AskValue(const ValueQuestion& q) {
    // The kind is fixed by the question alone, so the prompt and the interpreter agree on what may
    // be typed.
    const QuestionKind kind = KindOf(q);
    // A picture, clip or page is already on view when the value dialog opens.
    if (!q.CommentFile.empty() && !q.TextComment) ShowCommentFile(q.CommentFile, ckBitmap | ckGif | ckAvi | ckWebPage);
    if (mode_ == Mode::Scripted) {
        std::string answer;
        // The frame label names the question in the message printed when the answers have run out.
        if (!NextAnswer(q.FrameLabel, answer)) return {};
        ValueReply r = InterpretValueAnswer(kind, q.Menu, answer, locale_);
        if (r.Result == ValueReply::Kind::Invalid) {
            term_.PrintError(r.Message + ", вопрос отменён: "_cp + q.FrameLabel);
            return {};
        }
        return ToAnswer(r);
    }
    term_.Print(""_cp);
    term_.Print(q.Caption);
    term_.Print("Фрейм: "_cp + q.FrameLabel);
    term_.Print(q.Prompt);
    for (std::size_t i = 0; i < q.Menu.size(); ++i)
        term_.Print("  "_cp + std::to_string(i + 1) + ". "_cp + q.Menu[i]);
    const std::string prompt = PromptOf(q, static_cast<bool>(why_));
    for (;;) {
        std::string answer;
        // End of input is answered as Break rather than Cancel, which keeps it distinct from an
        // empty line.
        if (!ReadAnswer(prompt, answer)) return {DialogResult::Break, -1, {}};
        if (PrintedWhy(answer)) continue;
        if (q.TextComment && common::Trim(answer) == "?") {
            ShowTextComment(q.CommentFile);
            continue;
        }
        ValueReply r = InterpretValueAnswer(kind, q.Menu, answer, locale_);
        if (r.Result == ValueReply::Kind::Invalid) {
            term_.PrintError(r.Message);
            continue;
        }
        return ToAnswer(r);
    }
}

AllValuesAnswer ConsoleUI::AskAllValues(const AllValuesQuestion& q) {
    const std::string question = "уверенность в шаблоне "_cp + q.TemplateName;
    if (mode_ == Mode::Scripted) {
        std::string answer;
        if (!NextAnswer(question, answer)) return {};
        CertaintyReply r = InterpretCertainty(answer);
        if (r.Result == CertaintyReply::Kind::Invalid) {
            term_.PrintError(r.Message + ", вопрос отменён: "_cp + question);
            return {};
        }
        return {r.Result == CertaintyReply::Kind::Given, r.Text};
    }
    term_.Print(""_cp);
    term_.Print("ОПРЕДЕЛЕНИЕ ВСЕХ ЗНАЧЕНИЙ"_cp);
    term_.Print(q.TemplateName);
    for (const std::string& line : q.Lines) term_.Print("  "_cp + line);
    term_.Print("Оцените степень Вашей уверенности (от 50% до 100%)"_cp);
    for (;;) {
        std::string answer;
        if (!ReadAnswer(why_ ? "Уверенность (пустая строка - Отмена, ?? - Почему?): "_cp
                             : "Уверенность (пустая строка - Отмена): "_cp,
                        answer))
            return {};
        if (PrintedWhy(answer)) continue;
        CertaintyReply r = InterpretCertainty(answer);
        if (r.Result == CertaintyReply::Kind::Invalid) {
            term_.PrintError(r.Message);
            continue;
        }
        return {r.Result == CertaintyReply::Kind::Given, r.Text};
    }
}

std::optional<int> ConsoleUI::SelectTask(const std::vector<std::string>& names) {
    if (mode_ == Mode::Scripted) {
        std::string answer;
        if (!NextAnswer("ВЫБОР ЗАДАЧИ"_cp, answer)) return std::nullopt;
        ListReply r = InterpretListChoice(names, answer);
        // After the message an invalid reply falls through to the next test and ends as no
        // selection, just like a cancelled one.
        if (r.Result == ListReply::Kind::Invalid) term_.PrintError(r.Message + ", выбор задачи отменён"_cp);
        if (r.Result != ListReply::Kind::Chosen) return std::nullopt;
        return r.Index;
    }
    term_.Print(""_cp);
    term_.Print("ВЫБОР ЗАДАЧИ"_cp);
    term_.Print("ВЫБЕРИТЕ ЗАДАЧУ:"_cp);
    // Shown from 1, while the index returned to the caller comes from the reply and refers to
    // names itself.
    for (std::size_t i = 0; i < names.size(); ++i)
        term_.Print("  "_cp + std::to_string(i + 1) + ". "_cp + names[i]);
    for (;;) {
        std::string answer;
        if (!ReadAnswer("Номер или имя задачи (пустая строка - Отмена): "_cp, answer)) return std::nullopt;
        ListReply r = InterpretListChoice(names, answer);
        if (r.Result == ListReply::Kind::Invalid) {
            term_.PrintError(r.Message);
            continue;
        }
        if (r.Result != ListReply::Kind::Chosen) return std::nullopt;
        return r.Index;
    }
}

void ConsoleUI::ShowFrameListing(const std::vector<std::string>& lines) {
    Show("Фрейм"_cp);
    for (const std::string& line : lines) Show(line);
}

void ConsoleUI::ShowTextComment(const std::string& fileName) {
    const std::string path = Locate(fileName);
    // The name must contain "txt" and the file must exist; failing either gives the same "not
    // found" box.
    if (!common::Contains(fileName, "txt") || !common::FileExists(path)) {
        ShowMessage("Файл не найден"_cp);
        return;
    }
    std::vector<std::string> lines;
    std::string warning;
    try {
        // Reading can still fail after the existence check, either by returning false or by
        // throwing; each ends in a box, and no part of the comment is printed.
        if (!common::ReadTextLines(path, lines, nullptr, &warning)) {
            ShowMessage("Файл не найден"_cp);
            return;
        }
    } catch (const common::RunTimeError& e) {
        ShowError(e.Message());
        return;
    }
    // A warning does not stop the output: its box comes first and the lines that were read follow.
    if (!warning.empty()) ShowMessage(warning);
    Show("Комментарий"_cp + FromCurrentFolder(path));
    for (const std::string& line : lines) Show(line);
}

// A terminal cannot draw these, so the file's type word and path are printed instead. The kinds
// mask limits which types are considered; a name with no matching marker prints nothing.
void ConsoleUI::ShowCommentFile(const std::string& fileName, std::uint8_t kinds) {
    struct Kind {
        std::uint8_t Bit;
        const char* Marker;
        std::string Word;
    };
    const Kind all[] = {{ckBitmap, "bmp", "рисунок"_cp},
                        {ckGif, "gif", "рисунок GIF"_cp},
                        {ckAvi, "avi", "видеоролик AVI"_cp},
                        {ckWebPage, "htm", "веб-страница"_cp}};
    for (const Kind& k : all) {
        // Markers are looked for anywhere in the name and the loop does not stop at a match, so
        // with both bits set "gif.htm" is reported once as a GIF and once as a web page.
        if (!(kinds & k.Bit) || !common::Contains(fileName, k.Marker)) continue;
        const std::string path = Locate(fileName);
        if (!common::FileExists(path)) {
            ShowMessage("Файл "_cp + fileName + " не найден"_cp);
            continue;
        }
        Show("Комментарий ("_cp + k.Word + "): "_cp + path);
    }
}

bool ConsoleUI::OpenDocument(const std::string& target) {
    const std::string path = Locate(target);
    OpenOutcome outcome = opener_.Open(common::NativePath(path));
    switch (outcome.Result) {
    case OpenOutcome::Kind::Opened: return true;
    // Having no opener counts as success: the path is printed for the user to open, and the caller
    // gets true.
    case OpenOutcome::Kind::NoOpener:
        Show("Открыть: "_cp + path);
        return true;
    case OpenOutcome::Kind::Failed:
        term_.PrintError(path + ": "_cp + outcome.Detail);
        return false;
    }
    return false;
}

DatabaseResult ConsoleUI::LoadFrameFromDatabase(const DatabaseRequest& r) {
    if (database_) {
        const std::string question = "загрузка фрейма "_cp + r.FrameName + " из базы данных"_cp;
        return database_->Load(
            r, [this](const std::string& line) { Show(line); },
            [this, &question](const std::string& prompt, std::string& answer) {
                // A scripted load may use several answers, one per read, and the prompt is dropped
                // in favour of the question text. That text is captured by reference, which is
                // sound because Load finishes before it goes out of scope.
                return mode_ == Mode::Scripted ? NextAnswer(question, answer) : ReadAnswer(prompt, answer);
            },
            [this](const std::string& message) { term_.PrintError(message); });
    }
    // Reached when SetDatabase was not called or was given null; the box is counted and an empty
    // result is returned.
    ShowMessage("Нет доступа к базе данных: фрейм "_cp + r.FrameName + " не загружен"_cp);
    return {};
}

}  // namespace vornik::console
