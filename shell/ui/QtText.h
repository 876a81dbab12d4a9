// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The border between the shell's cp1251 text and Qt's Unicode strings: every text that reaches
// a widget is converted here, and every text typed into one is converted back or refused.
#include <QString>
#include <string>
#include <string_view>

namespace vornik::ui {

// cp1251 bytes as a Qt string (the one unassigned byte becomes U+FFFD).
QString ToQt(std::string_view cp1251);
// A Qt string as cp1251; false when it holds a character the code page cannot hold.
bool FromQt(const QString& text, std::string& cp1251);
// As FromQt, with "?" for every character the code page cannot hold.
std::string FromQtLossy(const QString& text);

}  // namespace vornik::ui
