// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every message box of the editor goes through here, so a test can answer them in advance:
// with an answerer set, no box is shown; the answerer gets the kind and text and returns the
// button pressed. Texts are cp1251 like every string of the model.
#include <functional>
#include <string>

#include <QString>

class QWidget;

namespace brenmar::ui {

enum class BoxKind { Message, Warning, Error, YesNo, OkCancel };

class Boxes {
public:
    // The answer of a box: true for "Да"/OK, false for "Нет"/Cancel (ignored for boxes with one button).
    using Answerer = std::function<bool(BoxKind kind, const std::string& text)>;

    static void Message(QWidget* parent, const std::string& text);
    static void Warning(QWidget* parent, const std::string& text);
    static void Error(QWidget* parent, const std::string& text);
    // Confirmation with "Да" and "Нет"; true for "Да".
    static bool YesNo(QWidget* parent, const std::string& text);
    // Confirmation with OK and "Отмена"; true for OK.
    static bool OkCancel(QWidget* parent, const std::string& text);

    static void SetAnswerer(Answerer answerer);

private:
    static bool Show(QWidget* parent, BoxKind kind, const std::string& text);
};

// cp1251 text for Qt and back; a character cp1251 cannot hold becomes "?".
QString Q(const std::string& cp1251);
std::string Cp(const QString& text);
// A file name from Qt (a dialog, the command line, a recent file) as the programs' text,
// whatever characters it has (common::PathFromNative), and back as Qt's file name.
std::string PathFromQt(const QString& path);
QString PathToQt(const std::string& path);

// Runs one command: a run-time error, exhausted memory or any other failure is shown in the
// error box and the program goes on. False when the command failed.
bool RunCommand(QWidget* parent, const std::function<void()>& command);

}  // namespace brenmar::ui
