// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's start and end: the command line, the check for a display, Qt's own Russian
// texts, and the signals that ask it to end (SIGTERM, SIGINT, SIGHUP), which close whatever box
// is open and end the program, leaving a recovery copy of unsaved work beside its file.
#include <functional>

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace brenmar::ui {

class EditorWindows;

// Exit codes: 0 the editor was closed (or help or version shown), 1 no display, 2 a command
// line that cannot be used.
enum ExitCode { ExitOk = 0, ExitNoDisplay = 1, ExitUsage = 2 };

struct CommandLine {
    enum Action { Run, Help, Version, Error };
    Action What = Run;
    QString File;     // the knowledge base to open, empty for none
    QString Message;  // what is wrong, for Error
};

// The arguments after the program's name, without Qt's own options (-platform and the like).
CommandLine ParseCommandLine(const QStringList& arguments);
QString HelpText();
QString VersionText();

// Why no window can be shown ("Нет дисплея: ..."), or empty when a display is there; from the
// environment and the arguments (-platform), before Qt is started.
QString MissingDisplay(const QStringList& arguments);

// Qt's own dialogs and buttons in Russian, whatever the user's locale: its translations, and
// Russian as Qt's default locale (the kinds of files and the dates in the file dialogs). The
// numbers of the knowledge base keep following the user's own locale.
void InstallQtTranslations(QCoreApplication& app);

// The whole program; started, when given, runs once the main window is up (tests drive the
// editor through it as a process).
int RunBrenmar(int argc, char** argv, const std::function<void(EditorWindows&)>& started = {});

}  // namespace brenmar::ui
