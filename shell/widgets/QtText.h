// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The border between the shell's cp1251 text and Qt's Unicode strings: every text that reaches
// a widget is converted here, and every text typed into one is converted back or refused.
#include <QString>
#include <string>
#include <string_view>

namespace vornik::ui {

// cp1251 bytes as a Qt string (the one unassigned byte becomes U+FFFD); a file name's kept
// bytes as the characters they form.
QString ToQt(std::string_view cp1251);
// A Qt string as cp1251; false when it holds a character the code page cannot hold.
bool FromQt(const QString& text, std::string& cp1251);
// As FromQt, with "?" for every character the code page cannot hold.
std::string FromQtLossy(const QString& text);

// A file name from Qt (a dialog, a dropped or recent file) as the programs' text, whatever
// characters it has (common::PathFromNative).
std::string PathFromQt(const QString& path);
// A name of the programs' text as Qt's file name, to give to QFileInfo and the like.
QString PathToQt(std::string_view path);

}  // namespace vornik::ui
