// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way the shell prints: lines of text through the print dialog, with the document
// title as the job name. Where no printer is installed the user is offered a PDF file instead.
// A long document shows its progress in a box whose "Отмена" ends the job, the windows staying
// responsive meanwhile.
#include <QString>
#include <cstddef>
#include <functional>

class QWidget;

namespace vornik::ui {

enum class PrintOutcome { Printed, SavedPdf, Cancelled, Failed };

// Documents of more lines show the progress box from their first page.
inline constexpr std::size_t kPrintProgressFromLines = 2000;

// line(i) gives line i of count; long lines wrap at the page width. A failure is shown in the
// error box and gives Failed; a job cancelled part way leaves no PDF file behind.
PrintOutcome PrintLines(QWidget* parent, const QString& title, std::size_t count,
                        const std::function<QString(std::size_t)>& line);

}  // namespace vornik::ui
