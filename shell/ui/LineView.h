#pragma once
// A read-only view of many lines that grows by appending: the lines are kept once, as cp1251
// bytes in a line list, and only the rows on screen are converted and painted, so a trace of a
// million lines costs its bytes and a few more per line, and scrolling to its end is instant.
// Long lines wrap at the view's width (the font is fixed-width, so wrapping is arithmetic).
#include <QAbstractScrollArea>
#include <QString>
class QMenu;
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
    void Clear();
    std::size_t LineCount() const { return lines_.size(); }
    std::string_view Line(std::size_t i) const;
    QString LineText(std::size_t i) const;
    // Every line, joined by "\n".
    QString Text() const;

    void SetWordWrap(bool wrap);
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

private:
    // Rows of the lines appended since the last refresh, then the scroll bar; at most once per
    // turn of the event loop.
    void ScheduleRefresh();
    void Refresh();
    void Rewrap();
    std::uint64_t RowsOf(std::size_t line) const;
    int Columns() const;
    void CopyAll() const;

    common::LineList lines_;
    std::uint64_t chars_ = 0;
    std::vector<std::uint64_t> rowStart_;  // first row of each line (for the lines wrapped so far)
    std::uint64_t rows_ = 0;               // rows of the wrapped lines
    bool wrap_ = false;
    int columns_ = 1;
    bool refreshPending_ = false;
};

}  // namespace vornik::ui
