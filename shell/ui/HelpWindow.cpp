// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/HelpWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/widgets/Icons.h"
#include "shell/widgets/MessageBox.h"
#include "shell/widgets/Widgets.h"

namespace vornik::ui {

// Shows the HTML help document in a browser window of its own. ShowContents asks HelpFile for the
// path on each call; an empty path ends in an error box and false, otherwise the document is
// loaded and the window brought to the front.
THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Справка"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window);
    resize(760, 640);
    HelpBrowser = new QTextBrowser(this);
    HelpBrowser->setObjectName(QStringLiteral("HelpBrowser"));
    HelpBrowser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(HelpBrowser);
    CentreOnScreen(this);
}

QString THelpWindow::HelpFile() {
    const QString dir = QCoreApplication::applicationDirPath();
    // The first candidate is relative to the executable's folder, not the working directory, so it
    // is found wherever the program is started from, and it wins when both exist.
    for (const QString& candidate : {dir + QStringLiteral("/../share/vornik/help/Vornik.html"),
                                     QStringLiteral(VORNIK_HELP_DIR "/Vornik.html")})
        if (QFileInfo::exists(candidate)) return QFileInfo(candidate).absoluteFilePath();
    return QString();
}

bool THelpWindow::ShowContents() {
    const QString file = HelpFile();
    if (file.isEmpty()) {
        TMessageBox::Show(parentWidget(), TMessageBox::Kind::Error,
                          QStringLiteral("Не найден файл справки Vornik.html"));
        return false;
    }
    HelpBrowser->setSource(QUrl::fromLocalFile(file));
    // The anchor can be found only after setSource has loaded the document; this also brings a
    // reader who had scrolled away back to the contents.
    HelpBrowser->scrollToAnchor(QStringLiteral("contents"));
    show();
    raise();
    activateWindow();
    return true;
}

}  // namespace vornik::ui
