// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The database frame loader at the terminal: the loader's screen is printed (parameter,
// numbered values, the frame's lines, the SQL text) and each answer line is one action of
// the loader window. The same logic as the desktop window, with the connection handed in.
#include <functional>
#include <optional>
#include <string>

#include "shell/db/LoadFr.h"

namespace vornik::console {

// What an answer line does in the loader: a value of ListBox1 by its text or number,
// "Читать параметры из БД" (or "Ч"), "OK", "Отмена", "Закрыть" or an empty line. None, with
// message set, when it means nothing here.
std::optional<db::LoaderChoice> InterpretLoaderAnswer(const db::LoaderScreen& screen, const std::string& answer,
                                                      std::string& message);

// The loader's screen as terminal lines.
std::vector<std::string> LoaderScreenLines(const db::LoaderScreen& screen);

class ConsoleDatabase {
public:
    // show prints one window line; read gives the next answer for the prompt (false: no more).
    using ShowLine = std::function<void(const std::string& line)>;
    using ReadLine = std::function<bool(const std::string& prompt, std::string& answer)>;
    using ShowProblem = std::function<void(const std::string& message)>;

    ConsoleDatabase(ShellState& state, db::IConnector& connector);

    DatabaseResult Load(const DatabaseRequest& request, const ShowLine& show, const ReadLine& read,
                        const ShowProblem& problem);

private:
    db::TFrameLoader loader_;
};

}  // namespace vornik::console
