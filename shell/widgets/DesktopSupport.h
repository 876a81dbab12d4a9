// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a person of a Linux desktop expects of every window of the shell: Qt's own texts in
// Russian, what the windows remember between runs (under the organisation "Vornik"), windows
// that fit the screen, Esc closing a viewing window, and the list of recently opened files.
#include <QSettings>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QCoreApplication;
class QKeySequence;
class QFileDialog;
class QWidget;

namespace vornik::ui {

// Loads Qt's Russian translations ("qtbase" from Qt's translations folder) into the
// application, with the file dialogs' kinds of files that Debian's lacks, and makes Russian Qt's
// default locale (so anything read from the default locale is read before); false when the
// translations are not installed (Qt's texts then stay English).
bool InstallQtTranslations(QCoreApplication& app);

// The shell's settings: organisation "Vornik", application "vornik".
class TSettings : public QSettings {
public:
    TSettings() : QSettings(QStringLiteral("Vornik"), QStringLiteral("vornik")) {}
};

// A window's size and place under its object name, as it was when it was last hidden.
void SaveWindowGeometry(const QWidget* w);
// True when a saved geometry was applied; the window is then kept on the screen.
bool RestoreWindowGeometry(QWidget* w);

// The folder of the file a file dialog was last confirmed with (under its object name), or the
// dialog's own start folder the first time; remembered after it is confirmed.
void UseRememberedFolder(QFileDialog* dialog);
void RememberFolder(const QFileDialog* dialog);

// Moves and, when it must, shrinks a top-level window so that it lies on the available screen.
void FitToScreen(QWidget* w);

// The keys press the button of their window while it is visible and enabled (Ctrl+P for
// "Печать", Ctrl+S for saving).
void ShortcutClicks(QAbstractButton* button, const QKeySequence& keys);

// Esc hides the window (for viewing windows that are not dialogs).
void HideOnEscape(QWidget* w);

// The last opened files, newest first, at most Capacity, kept in the settings.
class TRecentFiles {
public:
    static constexpr int Capacity = 8;
    static QStringList Files();
    // Puts the file first (once), dropping the oldest beyond the capacity.
    static void Add(const QString& path);
    static void Remove(const QString& path);
};

}  // namespace vornik::ui
