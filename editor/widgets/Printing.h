// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Printing of plain text: the print dialog (a PDF file when no printer is installed), then page
// by page under a progress dialog that can be cancelled, the window staying responsive. Lines
// longer than the page are broken at its edge; nothing is cut off.
#include <QString>

class QWidget;

namespace brenmar::ui {

enum class PrintResult { Printed, Cancelled, NotStarted };

// Prints text as a job titled title; NotStarted when a dialog was cancelled. A printer that
// fails raises the run-time error; a cancelled PDF file is removed.
PrintResult PrintText(QWidget* parent, const QString& text, const QString& title);

// Ends a print in progress as if cancelled (the program is asked to end).
void StopPrinting();

}  // namespace brenmar::ui
