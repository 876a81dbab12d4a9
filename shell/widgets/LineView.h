// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A read-only view of many lines that grows by appending: the lines are kept once, as cp1251
// bytes in a line list, and only the rows on screen are converted and painted, so a trace of a
// million lines costs its bytes and a few more per line, and scrolling to its end is instant.
// Long lines wrap at the view's width (the font is fixed-width, so wrapping is arithmetic).
// A selectable view also lets the mouse select text (Ctrl+A all of it) and copies what is
// selected; without wrapping a tab stands for the blanks up to the next multiple of 8 columns.
#include <QAbstractScrollArea>
#include <QString>
class QMenu;
class QTimer;
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/LineList.h"

namespace vornik::ui {

class TLineView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TLineView(QWidget* parent = nullptr);

    void AddLine(std::string_view cp1251);
    // Replaces every line at once.
    void SetLines(common::LineList&& lines);
    void Clear();
    std::size_t LineCount() const { return lines_.size(); }
    std::string_view Line(std::size_t i) const;
    QString LineText(std::size_t i) const;
    // Every line, joined by "\n".
    QString Text() const;

    void SetWordWrap(bool wrap);
    void SetSelectable(bool selectable);

    // A place in the text: a line and the byte (character) of it before which it stands.
    struct Pos {
        std::size_t line = 0, col = 0;
        auto operator<=>(const Pos&) const = default;
    };
    bool HasSelection() const { return anchor_ != cursor_; }
    // The selected text, lines joined by "\n"; empty without a selection.
    QString SelectedText() const;
    void Select(Pos from, Pos to);
    void SelectAll();
    // Puts the selection on the clipboard (nothing without one).
    void CopySelection() const;
    // Shows the last row.
    void ScrollToEnd();
    // The line shown at a point of the viewport; none below the last line.
    std::optional<std::size_t> LineAt(QPoint viewportPos) const;
    // Entries of the context menu before "Копировать всё", for the line under the pointer.
    std::function<void(QMenu& menu, std::optional<std::size_t> line)> ExtendMenu;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Rows of the lines appended since the last refresh, then the scroll bar; at most once per
    // turn of the event loop.
    void ScheduleRefresh();
    void Refresh();
    void Rewrap();
    std::uint64_t RowsOf(std::size_t line) const;
    std::size_t LineOfRow(std::uint64_t row) const;
    std::uint64_t FirstRowOf(std::size_t line) const { return wrap_ ? rowStart_[line] : line; }
    int Columns() const;
    void CopyAll() const;
    // Columns a line takes on screen (tabs expanded when not wrapping).
    std::size_t Width(std::string_view line) const;
    // The text of a line as painted, and where a byte of it stands on screen.
    QString Shown(std::string_view line) const;
    std::size_t ColumnOf(std::string_view line, std::size_t byte) const;
    std::size_t ByteAt(std::string_view line, std::size_t column) const;
    // The place under a point of the viewport, clamped to the text.
    Pos PosAt(QPoint viewportPos) const;
    void DragTo(QPoint viewportPos);

    common::LineList lines_;
    std::uint64_t chars_ = 0;
    // First row of each line counted so far; only when wrapping, as otherwise a line is a row.
    std::vector<std::uint64_t> rowStart_;
    std::size_t counted_ = 0;  // lines whose rows are counted
    std::uint64_t rows_ = 0;               // rows of the wrapped lines
    bool wrap_ = false;
    int columns_ = 1;
    bool refreshPending_ = false;
    std::size_t longest_ = 0;  // columns of the widest line
    bool selectable_ = false, dragging_ = false;
    Pos anchor_, cursor_;
    QPoint dragAt_;
    QTimer* dragScroll_ = nullptr;  // scrolls on while the pointer is held beyond the view
};

}  // namespace vornik::ui
