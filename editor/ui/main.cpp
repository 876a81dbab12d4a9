// brenmar: the knowledge base editor. "brenmar FILE.klb" opens that file at start.
#include <QApplication>
#include <QIcon>
#include <QLocale>

#include "editor/ui/Forms.h"
#include "editor/ui/TForm1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brenmar"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brenmar/brenmar.svg")));
    common::Locale locale;
    const QString point = QLocale().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 0x80) locale.DecimalSeparator = static_cast<char>(point.at(0).unicode());
    brenmar::ui::EditorWindows windows(locale);
    windows.F.Form1->showMaximized();
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) windows.F.Form1->OpenFile(args.at(1));
    return QApplication::exec();
}
