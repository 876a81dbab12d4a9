// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/widgets/Settings.h"

#include <algorithm>

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QWidget>

namespace brenmar::ui {

namespace {

// Keeps the editor's remembered values in one QSettings store and uses them to put windows back in
// place. The functions of Remembered open the store anew for each access, and splitter divisions
// share the geometry keys with windows. KeepPlace restores what was saved and installs a
// PlaceKeeper, which then fits the window on showing and saves it on hiding; FitWhenShown installs
// the same filter with saving off. Object names serve as keys, so windows, splitters and file
// dialogs need theirs before these functions are called.
QSettings Store() { return QSettings(QStringLiteral("Vornik"), QStringLiteral("brenmar")); }

const QString kRecent = QStringLiteral("recentFiles");

// The window's name comes first, so splitters of the same name in two windows are kept apart.
QString SplitterKey(const QWidget* window, const QSplitter* splitter) {
    return window->objectName() + QChar('/') + splitter->objectName();
}

// Fits the window to the screen on showing; with keep set, also saves its geometry on hiding.
class PlaceKeeper : public QObject {
public:
    // The window is the parent and so deletes the filter with itself.
    PlaceKeeper(QWidget* window, bool keep) : QObject(window), keep_(keep) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* w = static_cast<QWidget*>(watched);
        // After the showing, once Qt has placed a dialog over its parent.
        if (e->type() == QEvent::Show) QTimer::singleShot(0, w, [w] { FitToScreen(w); });
        else if (keep_ && e->type() == QEvent::Hide && !w->objectName().isEmpty()) {
            Remembered::SetGeometry(w->objectName(), w->saveGeometry());
            // A division is the user's only while every part is on view: one with a part
            // hidden is not kept over it.
            for (QSplitter* s : w->findChildren<QSplitter*>()) {
                // A splitter without a name starts as false and is not saved, since unnamed ones
                // in a window would share one key.
                bool allShown = !s->objectName().isEmpty();
                // isHidden tells of a part hidden on its own account; isVisible would be false for
                // each part here, because the window itself is being hidden.
                for (int i = 0; i < s->count(); ++i) allShown = allShown && !s->widget(i)->isHidden();
                if (allShown) Remembered::SetGeometry(SplitterKey(w, s), s->saveState());
            }
        }
        // The filter only watches; the event goes on to the window.
        return false;
    }

private:
    bool keep_;
};

}  // namespace

namespace Remembered {

QStringList RecentFiles() {
    QStringList list = Store().value(kRecent).toStringList();
    list.removeAll(QString());
    while (list.size() > RecentCount) list.removeLast();
    return list;
}

void AddRecentFile(const QString& path) {
    // Made absolute, so a file opened once by a relative and once by its full path matches one
    // entry.
    const QString full = QFileInfo(path).absoluteFilePath();
    QStringList list = RecentFiles();
    // Taken out before it is put in front: with A, B, C in the list, opening C gives C, A, B and
    // no duplicate.
    list.removeAll(full);
    list.prepend(full);
    while (list.size() > RecentCount) list.removeLast();
    Store().setValue(kRecent, list);
}

void RemoveRecentFile(const QString& path) {
    QStringList list = RecentFiles();
    // Matched as given, without making it absolute, so the path must be written as RecentFiles
    // returns it.
    list.removeAll(path);
    Store().setValue(kRecent, list);
}

QString LastFolder(const QString& dialog) { return Store().value(QStringLiteral("folders/") + dialog).toString(); }

void SetLastFolder(const QString& dialog, const QString& folder) {
    Store().setValue(QStringLiteral("folders/") + dialog, folder);
}

QByteArray Geometry(const QString& window) { return Store().value(QStringLiteral("geometry/") + window).toByteArray(); }

void SetGeometry(const QString& window, const QByteArray& geometry) {
    Store().setValue(QStringLiteral("geometry/") + window, geometry);
}

}  // namespace Remembered

int ExecInLastFolder(QFileDialog* dialog) {
    const QString folder = Remembered::LastFolder(dialog->objectName());
    // A remembered folder that no longer exists is passed over, and the dialog keeps its own start
    // folder.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog->setDirectory(folder);
    const int result = dialog->exec();
    if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        Remembered::SetLastFolder(dialog->objectName(), QFileInfo(dialog->selectedFiles().front()).absolutePath());
    return result;
}

void FitToScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    // The frame of the window manager is not known before the first showing; a margin for it.
    const QMargins frame = window->frameGeometry().size() != window->size()
                               ? QMargins(window->geometry().left() - window->frameGeometry().left(),
                                          window->geometry().top() - window->frameGeometry().top(),
                                          window->frameGeometry().right() - window->geometry().right(),
                                          window->frameGeometry().bottom() - window->geometry().bottom())
                               : QMargins(4, 28, 4, 4);
    // The space left for the window without its frame: a screen of 1920 x 1080 with the margins 4,
    // 28, 4, 4 leaves 1912 x 1048.
    const QRect room = avail.marginsRemoved(frame);
    QRect g = window->geometry();
    if (g.width() > room.width() || g.height() > room.height()) {
        // The minimum size is itself cut to the room, so growing back to it cannot pass the room:
        // 2000 x 900 in 1912 x 1048 becomes 1912 x 900.
        g.setSize(g.size().boundedTo(room.size()).expandedTo(window->minimumSize().boundedTo(room.size())));
        window->resize(g.size());
    }
    QPoint p = g.topLeft();
    // right() is the last column inside, hence the + 1: with room from 4 to 1915 and a width of
    // 800, x is at most 1116. The inner max keeps the upper bound from falling below the lower,
    // which std::clamp does not allow.
    p.setX(std::clamp(p.x(), room.left(), std::max(room.left(), room.right() - g.width() + 1)));
    p.setY(std::clamp(p.y(), room.top(), std::max(room.top(), room.bottom() - g.height() + 1)));
    if (p != g.topLeft()) window->move(p);
}

void KeepPlace(QWidget* window) {
    const QByteArray saved = Remembered::Geometry(window->objectName());
    if (!saved.isEmpty()) window->restoreGeometry(saved);
    // Only splitters that exist by now are found, so the window must be built before this call.
    for (QSplitter* s : window->findChildren<QSplitter*>()) {
        const QByteArray state = Remembered::Geometry(SplitterKey(window, s));
        if (!s->objectName().isEmpty() && !state.isEmpty()) s->restoreState(state);
    }
    window->installEventFilter(new PlaceKeeper(window, true));
}

void FitWhenShown(QWidget* window) { window->installEventFilter(new PlaceKeeper(window, false)); }

}  // namespace brenmar::ui
