// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// HowWindow: class THowWindow, the explanation how a solution was concluded.
// "Как получено решение": the proof of each solution line as an expandable tree, printable.
// A viewing window, kept between uses; each Show replaces what it shows.
#include <string>
#include <vector>

#include <QWidget>

#include "shell/engine/Explain.h"

class QPushButton;
class QTreeWidget;

namespace vornik {

class TEngine;

class THowWindow : public QWidget {
    Q_OBJECT
public:
    explicit THowWindow(QWidget* parent = nullptr);

    // Shows the trees; the solution lines are expanded one level, tree `current` is selected.
    void ShowTrees(const std::vector<THowTree>& trees, int current = 0);
    // The entry point of the menu item: every solution line of the last search.
    void ShowHow(const TEngine& engine);
    // The entry point of the context menu on a solution line (cp1251, as the pane shows it):
    // its own proof, or every line of the last search when that line has none.
    void ShowHowOfLine(const TEngine& engine, const std::string& line);

    // What "Печать" prints: every tree, two blanks deeper per level.
    QString DocumentText() const;

public slots:
    void Print();

private:
    QTreeWidget* tree_;
    QPushButton* print_;
    QPushButton* close_;
};

}  // namespace vornik
