// Pages are painted line by line, so printing a trace of any length needs no document copy.
#include "shell/ui/Printing.h"

#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "shell/ui/MessageBox.h"

namespace vornik::ui {

namespace {

// Where a PDF goes when no printer is installed; empty when the user cancelled.
QString AskPdfFile(QWidget* parent, const QString& title) {
    QFileDialog dialog(parent, QStringLiteral("Принтер не установлен. Сохранить документ \"%1\" в файл PDF").arg(title),
                       QDir::currentPath(), QStringLiteral("Документы PDF (*.pdf)"));
    dialog.setObjectName(QStringLiteral("PdfDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets this one.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(title + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

// Asks line(i) for one line at a time, in order, and draws it as one row, or as several when it is
// wider than the page. Gives false when painting on the printer cannot be started or cannot be
// finished.
bool Paint(QPrinter& printer, std::size_t count, const std::function<QString(std::size_t)>& line) {
    QPainter p;
    if (!p.begin(&printer)) return false;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(9);
    p.setFont(font);
    // Measured for the printer, not the screen: at the printer's high resolution, screen metrics
    // would make the rows overlap and the folds come far too late.
    const QFontMetricsF fm(font, &printer);
    // Only the size of the printable area is used; the painter's origin already lies at its top
    // left corner, so adding the margins again would shift the text.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double width = page.width(), height = page.height(), step = fm.lineSpacing();
    double y = 0;
    auto emitRow = [&](const QString& row) {
        // With height 100 and step 30, rows start at 0, 30 and 60; the fourth would end at 120 and
        // opens a new page instead. The test y > 0 keeps a page lower than one row from being left
        // blank before each row.
        if (y + step > height && y > 0) {
            printer.newPage();
            y = 0;
        }
        // drawText takes the baseline, so the ascent is added to keep the top of the row at y.
        p.drawText(QPointF(0, y + fm.ascent()), row);
        y += step;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const QString text = line(i);
        if (fm.horizontalAdvance(text) <= width) {
            emitRow(text);
            continue;
        }
        qsizetype start = 0;
        double run = 0;
        for (qsizetype k = 0; k < text.size(); ++k) {
            const double w = fm.horizontalAdvance(text.at(k));
            // With width 10 and characters 4 wide, the third would make 12, so the first two are
            // emitted and the third begins the next row. The test k > start lets a character wider
            // than the page stand alone instead of emitting an empty row.
            if (run + w > width && k > start) {
                emitRow(text.mid(start, k - start));
                start = k;
                run = 0;
            }
            run += w;
        }
        emitRow(text.mid(start));
    }
    return p.end();
}

}  // namespace

PrintOutcome PrintLines(QWidget* parent, const QString& title, std::size_t count,
                        const std::function<QString(std::size_t)>& line) {
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    const bool toPdf = defaultPrinter.isNull();
    QString pdf;
    if (toPdf) {
        pdf = AskPdfFile(parent, title);
        // Leaves before a QPrinter exists, so a cancelled dialog starts no job and writes no file.
        if (pdf.isEmpty()) return PrintOutcome::Cancelled;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!toPdf) printer.setPrinterName(defaultPrinter.printerName());
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("Vornik"));
    if (toPdf) {
        // The format is set before the file name, so the name is taken as the PDF's own.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    }
    if (!Paint(printer, count, line)) {
        TMessageBox::Show(parent, TMessageBox::Kind::Error,
                          toPdf ? QStringLiteral("Не удалось записать файл %1").arg(pdf)
                                : QStringLiteral("Не удалось напечатать документ \"%1\" на принтере %2")
                                      .arg(title, defaultPrinter.printerName()));
        return PrintOutcome::Failed;
    }
    return toPdf ? PrintOutcome::SavedPdf : PrintOutcome::Printed;
}

}  // namespace vornik::ui
