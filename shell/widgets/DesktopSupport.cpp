// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/widgets/DesktopSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QShortcut>
#include <QTranslator>
#include <QWidget>

namespace vornik::ui {

namespace {
// The object name alone identifies the entry: a window named "viewer" is stored under
// "geometry/viewer". Windows sharing a name share one saved geometry, and renaming one orphans
// what was saved for it.
QString GeometryKey(const QWidget* w) { return QStringLiteral("geometry/") + w->objectName(); }
QString FolderKey(const QFileDialog* d) { return QStringLiteral("folders/") + d->objectName(); }
constexpr auto kRecent = "recentFiles";

// Texts of Qt's file dialogs that Debian's Russian translation of Qt lacks.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    // No translation file is loaded into this object, so the base class would report it as empty;
    // its texts come from translate() below.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        // A null string tells Qt to go on to the next installed translator, so only the four texts
        // below are answered here.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        if (qstrcmp(source, "Folder") == 0) return QStringLiteral("Папка");
        if (qstrcmp(source, "Drive") == 0) return QStringLiteral("Диск");
        if (qstrcmp(source, "File") == 0) return QStringLiteral("Файл");
        if (qstrcmp(source, "%1 File") == 0) return QStringLiteral("Файл %1");
        return {};
    }
};
}  // namespace

bool InstallQtTranslations(QCoreApplication& app) {
    // Every text of the programs is Russian, whatever the user's locale: so are Qt's, and the
    // kinds of files the file dialogs show follow Qt's default locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Qt asks the most recently installed translator first. This one goes in before qtbase, so it
    // only fills the gaps qtbase leaves; it stays installed even when the function returns false.
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
    auto* qt = new QTranslator(&app);
    if (!qt->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    return QCoreApplication::installTranslator(qt);
}

void SaveWindowGeometry(const QWidget* w) {
    TSettings s;
    s.setValue(GeometryKey(w), w->saveGeometry());
}

bool RestoreWindowGeometry(QWidget* w) {
    TSettings s;
    const QByteArray g = s.value(GeometryKey(w)).toByteArray();
    // With nothing saved, or bytes Qt rejects, the window is not fitted and the caller still has
    // to choose a size.
    if (g.isEmpty() || !w->restoreGeometry(g)) return false;
    FitToScreen(w);
    return true;
}

void UseRememberedFolder(QFileDialog* d) {
    TSettings s;
    const QString folder = s.value(FolderKey(d)).toString();
    // A folder deleted or unmounted since the last run is skipped, and the dialog keeps its own
    // start folder.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) d->setDirectory(folder);
}

void RememberFolder(const QFileDialog* d) {
    // The chosen file's own folder: a name typed with its path leaves the dialog where it was.
    const QStringList chosen = d->selectedFiles();
    TSettings s;
    s.setValue(FolderKey(d), chosen.isEmpty() ? d->directory().absolutePath() : QFileInfo(chosen.constFirst()).absolutePath());
}

void FitToScreen(QWidget* w) {
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    // The frame is what the window manager adds; before the first showing it is not known.
    const QRect frame = w->frameGeometry(), inner = w->geometry();
    const int extraW = frame.width() - inner.width(), extraH = frame.height() - inner.height();
    // The size set by resize() excludes the frame, so the frame's share is taken off first: 800
    // available and a 30 pixel frame leave at most 770 for the height.
    const int width = std::min(inner.width(), avail.width() - extraW);
    const int height = std::min(inner.height(), avail.height() - extraH);
    if (width != inner.width() || height != inner.height()) {
        // Qt will not resize below the minimum size, so a larger minimum has to come down first.
        w->setMinimumSize(std::min(w->minimumWidth(), width), std::min(w->minimumHeight(), height));
        w->resize(width, height);
    }
    const QRect f = w->frameGeometry();
    // QRect::right() is left + width - 1, hence the + 1: on a screen spanning 0 to 1919, a frame
    // 800 wide can start at 1120 at most. The inner max keeps the clamp's bounds in order when the
    // frame is wider than the screen, which then starts at the left edge.
    int left = std::clamp(f.left(), avail.left(), std::max(avail.left(), avail.right() - f.width() + 1));
    int top = std::clamp(f.top(), avail.top(), std::max(avail.top(), avail.bottom() - f.height() + 1));
    if (left != f.left() || top != f.top()) w->move(left, top);
}

void ShortcutClicks(QAbstractButton* button, const QKeySequence& keys) {
    // The window is looked up once, here, so the button must already be placed in its final
    // window.
    auto* shortcut = new QShortcut(keys, button->window());
    shortcut->setObjectName(button->objectName() + QStringLiteral("Shortcut"));
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        // click() would also work on a hidden button, so visibility is tested explicitly.
        if (button->isVisible() && button->isEnabled()) button->click();
    });
}

void HideOnEscape(QWidget* w) {
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    esc->setObjectName(QStringLiteral("EscapeShortcut"));
    esc->setContext(Qt::WindowShortcut);
    QObject::connect(esc, &QShortcut::activated, w, &QWidget::hide);
}

QStringList TRecentFiles::Files() {
    TSettings s;
    QStringList files = s.value(QLatin1String(kRecent)).toStringList();
    files.removeAll(QString());
    while (files.size() > Capacity) files.removeLast();
    return files;
}

void TRecentFiles::Add(const QString& path) {
    // Entries are compared as text, so the path is made absolute first; otherwise one file opened
    // by relative and absolute names would be listed twice.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = Files();
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > Capacity) files.removeLast();
    TSettings s;
    s.setValue(QLatin1String(kRecent), files);
}

// The path is matched exactly as given, without being made absolute, so pass an entry as Files()
// returned it.
void TRecentFiles::Remove(const QString& path) {
    QStringList files = Files();
    files.removeAll(path);
    TSettings s;
    s.setValue(QLatin1String(kRecent), files);
}

}  // namespace vornik::ui
