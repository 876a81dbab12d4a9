// SPDX-License-Identifier: GPL-3.0-or-later
// Trees are filled and written out with explicit stacks: a chain of nested proofs as deep as
// the engine allows must not need a deep call stack.
#include "shell/ui/HowWindow.h"

#include <utility>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/cp1251.h"
#include "shell/engine/Engine.h"
#include "shell/widgets/DesktopSupport.h"
#include "shell/widgets/Printing.h"

namespace vornik {

namespace {

// Shows how solutions were proved as a tree and prints that tree. ShowHow and ShowHowOfLine fetch
// the proofs from the engine and hand them to ShowTrees, which rebuilds the widget, converting the
// cp1251 texts on the way in. DocumentText reads the widget back instead of asking the engine, so
// Print puts out what was last shown, even if the facts have changed since.
QString Q(const std::string& cp1251) { return QString::fromStdString(common::Cp1251ToUtf8(cp1251)); }

const QString kTitle = QStringLiteral("Как получено решение");

}  // namespace

THowWindow::THowWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("HowWindow");
    setWindowTitle(kTitle);
    resize(820, 520);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("HowTree");
    tree_->setColumnCount(1);
    tree_->setHeaderHidden(true);
    tree_->setWordWrap(true);
    tree_->header()->setStretchLastSection(true);
    print_ = new QPushButton(QStringLiteral("&Печать"), this);
    print_->setObjectName("HowPrint");
    close_ = new QPushButton(QStringLiteral("&Закрыть"), this);
    close_->setObjectName("HowClose");
    connect(print_, &QPushButton::clicked, this, &THowWindow::Print);
    connect(close_, &QPushButton::clicked, this, &QWidget::hide);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_);
    layout->addLayout(buttons);
    ui::HideOnEscape(this);
    ui::ShortcutClicks(print_, QKeySequence::Print);
}

void THowWindow::ShowTrees(const std::vector<THowTree>& trees, int current) {
    tree_->clear();
    for (const THowTree& t : trees) {
        auto* top = new QTreeWidgetItem(tree_, QStringList{Q(t.Root.Text)});
        // The stack pairs each proof node with its finished item. All children of a node get their
        // items in order before one of them is taken up, so siblings keep their order although the
        // last one pushed is popped first.
        std::vector<std::pair<const THowNode*, QTreeWidgetItem*>> todo{{&t.Root, top}};
        while (!todo.empty()) {
            const auto [node, item] = todo.back();
            todo.pop_back();
            for (const THowNode& c : node->Children)
                todo.push_back({&c, new QTreeWidgetItem(item, QStringList{Q(c.Text)})});
        }
        top->setExpanded(true);
    }
    if (trees.empty())
        new QTreeWidgetItem(tree_, QStringList{QStringLiteral("В последнем поиске решений нет")});
    if (current >= 0 && current < tree_->topLevelItemCount()) {
        tree_->setCurrentItem(tree_->topLevelItem(current));
        tree_->scrollToItem(tree_->topLevelItem(current), QAbstractItemView::PositionAtTop);
    }
    // The notice shown for an empty list is a top-level item too, so printing depends on the trees
    // and not on the item count.
    print_->setEnabled(!trees.empty());
    show();
    raise();
    activateWindow();
}

void THowWindow::ShowHow(const TEngine& engine) { ShowTrees(engine.HowTrees()); }

void THowWindow::ShowHowOfLine(const TEngine& engine, const std::string& line) {
    const auto one = engine.Explanations().HowTreeOfLine(line, engine.State.FactBase, engine.State.Locale);
    if (one) ShowTrees({*one});
    else ShowHow(engine);
}

QString THowWindow::DocumentText() const {
    QString text;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        std::vector<std::pair<const QTreeWidgetItem*, int>> todo{{tree_->topLevelItem(i), 0}};
        while (!todo.empty()) {
            const auto [item, depth] = todo.back();
            todo.pop_back();
            text += QString(2 * depth, QLatin1Char(' ')) + item->text(0) + QLatin1Char('\n');
            // Children are pushed last to first: with A and B, B goes in before A, so A and its
            // whole subtree are written before B.
            for (int c = item->childCount(); c-- > 0;) todo.push_back({item->child(c), depth + 1});
        }
        text += QLatin1Char('\n');
    }
    return text;
}

void THowWindow::Print() {
    QStringList lines = DocumentText().split(QLatin1Char('\n'));
    // Each tree ends with a line break and a blank line, so one tree "A" gives "A", "", "" when
    // split. Only the piece after the final break is dropped; the blank separator stays.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    ui::PrintLines(this, kTitle, static_cast<std::size_t>(lines.size()),
                   [&lines](std::size_t i) { return lines[static_cast<qsizetype>(i)]; });
}

}  // namespace vornik
