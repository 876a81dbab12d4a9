#pragma once
// The one way the shell prints: lines of text on the default printer, with the document title
// as the job name. Where no printer is installed the user is offered a PDF file instead.
#include <QString>
#include <cstddef>
#include <functional>

class QWidget;

namespace vornik::ui {

enum class PrintOutcome { Printed, SavedPdf, Cancelled, Failed };

// line(i) gives line i of count; long lines wrap at the page width. A failure is shown in the
// error box and gives Failed.
PrintOutcome PrintLines(QWidget* parent, const QString& title, std::size_t count,
                        const std::function<QString(std::size_t)>& line);

}  // namespace vornik::ui
