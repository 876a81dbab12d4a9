// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the editor remembers between runs (QSettings of organisation "Vornik", program
// "brenmar"): the recent files, the last folder of each file dialog and the place and size of
// each window. Every window keeps within the available screen when it is shown.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace brenmar::ui {

namespace Remembered {

constexpr int RecentCount = 8;

// Most recent first, at most RecentCount, absolute paths.
QStringList RecentFiles();
// Puts the file at the top of the list; the oldest entry beyond RecentCount leaves.
void AddRecentFile(const QString& path);
void RemoveRecentFile(const QString& path);

// The folder a file dialog (by its object name) was last accepted in; empty when none.
QString LastFolder(const QString& dialog);
void SetLastFolder(const QString& dialog, const QString& folder);

QByteArray Geometry(const QString& window);
void SetGeometry(const QString& window, const QByteArray& geometry);

}  // namespace Remembered

// Opens a file dialog in the folder it was last accepted in (its own start folder the first
// time) and remembers the folder of the accepted file.
int ExecInLastFolder(QFileDialog* dialog);

// Moves and shrinks a window that is shown so that it lies within the available screen.
void FitToScreen(QWidget* window);

// Fits the window to the screen whenever it is shown.
void FitWhenShown(QWidget* window);

// A secondary window keeps its place and size, and the division of each of its splitters, from
// one showing to the next and between runs
// (kept when it is hidden, taken back when the editor starts), and fits the screen whenever it
// is shown.
void KeepPlace(QWidget* window);

}  // namespace brenmar::ui
