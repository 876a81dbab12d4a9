// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/widgets/Printing.h"

#include <vector>

#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>

#include "common/cp1251.h"
#include "common/error.h"
#include "editor/widgets/Settings.h"

namespace brenmar::ui {

using namespace common::literals;

namespace {

// PrintText lets the user choose a printer or a PDF file, cuts the whole text into rows, then
// paints a fixed number of rows per page under a modal progress dialog. Rows measures with the
// font as scaled for the chosen printer, so the painter is begun and given its font first. This
// flag is the shared state: StopPrinting sets it, and the page loop reads it after handling events
// and treats it like the Cancel button. It is cleared just before the loop, so a stop left from an
// earlier print does not end the next one.
bool stopRequested = false;

// The rows of the printed text: each line broken where it reaches the page's width.
std::vector<QString> Rows(const QString& text, const QFontMetricsF& fm, qreal width) {
    // With a width of 10 and characters 1 wide, a line of 25 characters gives rows of 10, 10 and
    // 5.
    std::vector<QString> rows;
    const QStringList lines = text.split(QChar('\n'));
    rows.reserve(static_cast<std::size_t>(lines.size()));
    for (QString line : lines) {
        // A tab becomes four blanks whatever column it stands in; this comes before measuring, so
        // the widths added up are those of the text painted.
        line.replace(QChar('\t'), QStringLiteral("    "));
        qsizetype start = 0;
        qreal used = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const qreal w = fm.horizontalAdvance(line.at(i));
            // Without the second condition a character wider than the page would put an empty row
            // before itself.
            if (used + w > width && i > start) {
                rows.push_back(line.mid(start, i - start));
                start = i;
                used = 0;
            }
            used += w;
        }
        // The rest of the line is added even when empty, so blank lines keep their row and an
        // empty text still gives one row.
        rows.push_back(line.mid(start));
    }
    return rows;
}

}  // namespace

void StopPrinting() { stopRequested = true; }

PrintResult PrintText(QWidget* parent, const QString& text, const QString& title) {
    QPrinter printer;
    printer.setDocName(title);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // No printer installed: the text goes to a PDF file the user names.
        QFileDialog dialog(parent, QStringLiteral("Печать в файл PDF"), QStringLiteral("."));
        // ExecInLastFolder remembers the folder under this object name, so the name must be set
        // before that call.
        dialog.setObjectName("PrintPdfDialog");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.setNameFilter(QStringLiteral("PDF(*.pdf)"));
        if (ExecInLastFolder(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return PrintResult::NotStarted;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dialog.selectedFiles().front());
    } else {
        QPrintDialog dialog(&printer, parent);
        dialog.setObjectName("PrintDialog");
        if (dialog.exec() != QDialog::Accepted) return PrintResult::NotStarted;
    }

    QPainter painter;
    if (!painter.begin(&printer)) throw common::RunTimeError("Не удалось начать печать: "_cp + common::Utf8ToCp1251Lossy(title.toStdString()));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(10);
    // Tied to the printer, 10 points are counted in the printer's own resolution; the metrics
    // below must use the same device, or rows would be broken at the wrong place.
    painter.setFont(QFont(font, &printer));
    const QFontMetricsF fm(painter.font(), &printer);
    const qreal width = printer.width();
    // A page 62.5 such heights tall gives 62 - 2 = 60 rows of text, which leaves a gap above the
    // page number.
    const qreal lineHeight = fm.lineSpacing();
    // The last row of each page holds the page's number.
    const int perPage = std::max(1, static_cast<int>(printer.height() / lineHeight) - 2);
    const std::vector<QString> rows = Rows(text, fm, width);
    // Rounded up: at 60 rows a page, 120 rows make 2 pages and 121 make (121 + 59) / 60 = 3.
    const int pages = std::max<int>(1, static_cast<int>((rows.size() + perPage - 1) / perPage));

    QProgressDialog progress(QStringLiteral("Печать: ") + title, QStringLiteral("&Отмена"), 0, pages, parent);
    progress.setObjectName("PrintProgress");
    progress.setWindowTitle(QStringLiteral("Печать"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Otherwise reaching the last value would reset and hide the dialog; it stays on view while
    // painter.end() completes the job.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    stopRequested = false;
    bool cancelled = false;
    for (int page = 0; page < pages; ++page) {
        progress.setLabelText(QStringLiteral("Печать: %1 — страница %2 из %3").arg(title).arg(page + 1).arg(pages));
        progress.setValue(page);  // a modal progress dialog handles the events here
        if (progress.wasCanceled() || stopRequested) {
            cancelled = true;
            break;
        }
        // begin has already opened the first page, so a new one is asked for only between pages.
        if (page > 0) printer.newPage();
        const std::size_t first = static_cast<std::size_t>(page) * static_cast<std::size_t>(perPage);
        const std::size_t last = std::min(rows.size(), first + static_cast<std::size_t>(perPage));
        // drawText at a point takes the baseline, so the first row starts one ascent down; at 0
        // its letters would lie above the page.
        qreal y = fm.ascent();
        for (std::size_t r = first; r < last; ++r, y += lineHeight) painter.drawText(QPointF(0, y), rows[r]);
        painter.drawText(QRectF(0, printer.height() - lineHeight, width, lineHeight), Qt::AlignRight,
                         QStringLiteral("%1 / %2").arg(page + 1).arg(pages));
    }
    if (cancelled) {
        // The job is aborted while still active, before end would complete it, and the PDF file is
        // removed only after the painter has let go of it.
        printer.abort();
        painter.end();
        if (printer.outputFormat() == QPrinter::PdfFormat) QFile::remove(printer.outputFileName());
        return PrintResult::Cancelled;
    }
    progress.setValue(pages);
    painter.end();
    // Read after end, so that a failure while the job was being completed is seen too.
    if (printer.printerState() == QPrinter::Error)
        throw common::RunTimeError("Не удалось напечатать: "_cp + common::Utf8ToCp1251Lossy(title.toStdString()));
    return PrintResult::Printed;
}

}  // namespace brenmar::ui
