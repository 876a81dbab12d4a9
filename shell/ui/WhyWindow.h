// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// WhyWindow: class TWhyWindow, the explanation why a question is asked.
// "Почему задаётся вопрос": the chain that led to the open question, innermost first. A small
// viewing window; it never answers or closes the question. Give it the value dialog as parent,
// so that it takes input while that modal dialog runs.
#include <string>
#include <vector>

#include <QWidget>

class QListWidget;
class QPushButton;

namespace vornik {

class TEngine;

class TWhyWindow : public QWidget {
    Q_OBJECT
public:
    explicit TWhyWindow(QWidget* parent = nullptr);

    // Shows the lines (cp1251) and brings the window forward.
    void ShowChain(const std::vector<std::string>& lines);
    // The entry point of the value dialog's "Почему?": the engine's chain of the open question.
    void ShowWhy(const TEngine& engine);

private:
    QListWidget* list_;
    QPushButton* close_;
};

}  // namespace vornik
