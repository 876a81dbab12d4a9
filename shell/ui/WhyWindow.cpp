// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/WhyWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/cp1251.h"
#include "shell/engine/Engine.h"
#include "shell/widgets/DesktopSupport.h"

namespace vornik {

namespace {
// The lines arrive in cp1251 while QString holds Unicode, so the text goes through UTF-8 on the
// way.
QString Q(const std::string& cp1251) { return QString::fromStdString(common::Cp1251ToUtf8(cp1251)); }
}  // namespace

TWhyWindow::TWhyWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::Tool) {
    setObjectName("WhyWindow");
    setWindowTitle(QStringLiteral("Почему задаётся вопрос"));
    resize(640, 260);
    list_ = new QListWidget(this);
    list_->setObjectName("WhyList");
    list_->setWordWrap(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);  // a text to read: no current row drawn as if chosen
    close_ = new QPushButton(QStringLiteral("&Закрыть"), this);
    close_->setObjectName("WhyClose");
    // Closing only hides the window: the object and its list stay, and the next ShowChain fills
    // and shows them again.
    connect(close_, &QPushButton::clicked, this, &QWidget::hide);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    // Short enough for the room a low screen leaves below the question.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // With no minimum height of its own the list gives way when the window is made low.
    list_->setMinimumHeight(0);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    ui::HideOnEscape(this);
}

void TWhyWindow::ShowChain(const std::vector<std::string>& lines) {
    list_->clear();
    for (const std::string& l : lines) list_->addItem(Q(l));
    // An empty chain still gets one row, so the window never opens blank.
    if (lines.empty()) list_->addItem(QStringLiteral("Сейчас не задаётся ни один вопрос"));
    show();
    // show() changes nothing for a window already visible, so these two calls bring it forward
    // when it is asked for again.
    raise();
    activateWindow();
}

void TWhyWindow::ShowWhy(const TEngine& engine) { ShowChain(engine.WhyLines()); }

}  // namespace vornik
