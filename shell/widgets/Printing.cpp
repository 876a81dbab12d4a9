// SPDX-License-Identifier: GPL-3.0-or-later
// Pages are painted line by line, so printing a trace of any length needs no document copy;
// the events are handled after every page, so a job of many thousand pages can be cancelled.
#include "shell/widgets/Printing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <climits>

#include "shell/widgets/DesktopSupport.h"
#include "shell/widgets/MessageBox.h"

namespace vornik::ui {

namespace {

// Where a PDF goes when no printer is installed; empty when the user cancelled.
QString AskPdfFile(QWidget* parent, const QString& title) {
    QFileDialog dialog(parent, QStringLiteral("Принтер не установлен. Сохранить документ \"%1\" в файл PDF").arg(title),
                       QDir::currentPath(), QStringLiteral("Документы PDF (*.pdf)"));
    dialog.setObjectName(QStringLiteral("PdfDialog"));
    // Uses Qt's own dialog instead of the desktop's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added when the user types a name without an extension.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    UseRememberedFolder(&dialog);
    dialog.selectFile(title + QStringLiteral(".pdf"));
    // An empty name stands for a cancelled dialog; PrintLines stops on it before anything is
    // painted.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    RememberFolder(&dialog);
    return dialog.selectedFiles().constFirst();
}

enum class Painted { Done, Cancelled, Failed };
constexpr int kEventsEveryMs = 50;

Painted Paint(QWidget* parent, const QString& title, QPrinter& printer, std::size_t count,
              const std::function<QString(std::size_t)>& line) {
    QPainter p;
    // Fails when the printer or the output file cannot be opened; nothing has been painted then.
    if (!p.begin(&printer)) return Painted::Failed;
    // The dialog counts in int, so a larger line count is held to INT_MAX here and again where the
    // value is set.
    QProgressDialog progress(QStringLiteral("Печать документа \"%1\"").arg(title), QStringLiteral("&Отмена"), 0,
                             static_cast<int>(std::min<std::size_t>(count, INT_MAX)), parent);
    progress.setObjectName(QStringLiteral("PrintProgress"));
    progress.setWindowTitle(QStringLiteral("Печать"));
    progress.setWindowModality(Qt::ApplicationModal);
    // With these two off the dialog neither hides nor resets itself on reaching its maximum; it
    // goes when the function returns.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Longer jobs show the dialog at once; for short ones the delay is so long that it does not
    // appear.
    progress.setMinimumDuration(count > kPrintProgressFromLines ? 0 : INT_MAX);
    progress.setValue(0);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(9);
    p.setFont(font);
    // Measured for the printer, not the screen, so that widths and line heights are in the same
    // units as the page rectangle below.
    const QFontMetricsF fm(font, &printer);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double width = page.width(), height = page.height(), step = fm.lineSpacing();
    double y = 0;
    int pages = 1;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    std::size_t current = 0;
    bool cancelled = false;
    // Paints one row at y and moves down, starting a new page first when the row does not fit. It
    // can set cancelled and return without painting, so the loops below test that flag.
    auto emitRow = [&](const QString& row) {
        // The test of y lets a row taller than the page be painted at its top; otherwise such a
        // row would only bring one empty page after another.
        if (y + step > height && y > 0) {
            // Between pages, a few times a second: the progress, the user's "Отмена" and the
            // other windows' events (more often would cost more than the pages themselves).
            if (sinceEvents.elapsed() >= kEventsEveryMs) {
                sinceEvents.restart();
                progress.setLabelText(QStringLiteral("Печать документа \"%1\": страница %2").arg(title).arg(pages));
                progress.setValue(static_cast<int>(std::min<std::size_t>(current, INT_MAX)));
                // While the modal dialog is visible, setValue handles the events itself; without
                // it they must be handled here.
                if (!progress.isVisible()) QCoreApplication::processEvents();
            }
            if (progress.wasCanceled()) {
                cancelled = true;
                return;
            }
            printer.newPage();
            ++pages;
            y = 0;
        }
        p.drawText(QPointF(0, y + fm.ascent()), row);
        y += step;
    };
    for (std::size_t i = 0; i < count && !cancelled; ++i) {
        current = i;
        const QString text = line(i);
        // The usual case: a line that fits is one row. An empty line has no width and comes here
        // too, leaving a blank row.
        if (fm.horizontalAdvance(text) <= width) {
            emitRow(text);
            continue;
        }
        qsizetype start = 0;
        double run = 0;
        for (qsizetype k = 0; k < text.size() && !cancelled; ++k) {
            const double w = fm.horizontalAdvance(text.at(k));
            // A row is closed before the character that would overflow it: with room for 80 equal
            // characters, a line of 100 gives rows of 80 and 20. The test of k lets each row take
            // at least one character, however narrow the page, so start always moves on.
            if (run + w > width && k > start) {
                emitRow(text.mid(start, k - start));
                start = k;
                run = 0;
            }
            run += w;
        }
        // What is left after the last break; the loop paints a row only when a further character
        // does not fit.
        if (!cancelled) emitRow(text.mid(start));
    }
    if (cancelled) {
        // Called while the painter is still active, so the job is dropped before end() would
        // finish it.
        printer.abort();
        p.end();
        return Painted::Cancelled;
    }
    // Ending the painter completes the output, so an error can still show up here, after all rows
    // are painted.
    return p.end() ? Painted::Done : Painted::Failed;
}

}  // namespace

PrintOutcome PrintLines(QWidget* parent, const QString& title, std::size_t count,
                        const std::function<QString(std::size_t)>& line) {
    // Decided once, up front: without an installed printer the job goes to a PDF file, and the
    // same flag later picks the outcome, the clean-up and the error text.
    const bool toPdf = QPrinterInfo::availablePrinters().isEmpty();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("Vornik"));
    QString pdf;
    if (toPdf) {
        pdf = AskPdfFile(parent, title);
        // Returning before the output file is set means that a cancelled dialog leaves nothing on
        // disk.
        if (pdf.isEmpty()) return PrintOutcome::Cancelled;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    } else {
        QPrintDialog dialog(&printer, parent);
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        dialog.setWindowTitle(QStringLiteral("Печать: %1").arg(title));
        // The dialog works on the printer object itself, so the user's choices are already in it
        // when painting starts.
        if (dialog.exec() != QDialog::Accepted) return PrintOutcome::Cancelled;
        printer.setDocName(title);
    }
    switch (Paint(parent, title, printer, count, line)) {
    case Painted::Done: return toPdf ? PrintOutcome::SavedPdf : PrintOutcome::Printed;
    case Painted::Cancelled:
        // Half a document is of no use: the file goes.
        if (toPdf) QFile::remove(pdf);
        return PrintOutcome::Cancelled;
    // Leaves the switch for the error box below; the other outcomes return without a message.
    case Painted::Failed: break;
    }
    TMessageBox::Show(parent, TMessageBox::Kind::Error,
                      toPdf ? QStringLiteral("Не удалось записать файл %1").arg(pdf)
                            : QStringLiteral("Не удалось напечатать документ \"%1\" на принтере %2")
                                  .arg(title, printer.printerName()));
    return PrintOutcome::Failed;
}

}  // namespace vornik::ui
