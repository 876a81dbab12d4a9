// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/widgets/LineView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "shell/widgets/QtText.h"

namespace vornik::ui {

namespace {
// Scroll bars hold ints: rows beyond that are reached by scrolling in steps of several rows.
constexpr std::uint64_t kMaxBar = std::numeric_limits<int>::max() / 2;
constexpr std::size_t kTab = 8;

// The empty test comes first because an empty view may hold a null pointer, which memchr must not
// get.
bool HasTab(std::string_view line) { return !line.empty() && std::memchr(line.data(), '\t', line.size()); }

// Columns of a line with its tabs expanded.
std::size_t ExpandedWidth(std::string_view line) {
    // Text is one byte per character, so without tabs the length is already the width.
    if (!HasTab(line)) return line.size();
    std::size_t c = 0;
    // A tab moves to the next multiple of kTab: for "ab\tc" c runs 1, 2, 8, 9, and a tab standing
    // at column 8 leads to 16.
    for (char ch : line) c = ch == '\t' ? (c / kTab + 1) * kTab : c + 1;
    return c;
}

// Kept fractional, so long lines do not gather rounding errors; at least 1 because PosAt divides
// by it.
double CharWidth(const QFont& font) { return std::max(1.0, QFontMetricsF(font).horizontalAdvance(QLatin1Char('M'))); }
}  // namespace

TLineView::TLineView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
}

// The index is passed on without a check here: callers keep it below LineCount().
std::string_view TLineView::Line(std::size_t i) const { return lines_[i]; }

QString TLineView::LineText(std::size_t i) const { return ToQt(Line(i)); }

// Line breaks go between lines only, so "a" and "b" give "a\nb". The reserve counts one break per
// line, one more than is needed, so the string does not have to grow in the loop.
QString TLineView::Text() const {
    QString all = ToQt(std::string_view());
    all.reserve(static_cast<qsizetype>(chars_ + lines_.size()));
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i) all += QLatin1Char('\n');
        all += LineText(i);
    }
    return all;
}

// The totals are updated at once, but the rows are left to the scheduled Refresh, so a burst of
// appended lines costs one refresh instead of one per line.
void TLineView::AddLine(std::string_view line) {
    lines_.push_back(line);
    chars_ += line.size();
    longest_ = std::max(longest_, ExpandedWidth(line));
    ScheduleRefresh();
}

// Clear comes first: it drops the selection, the row counts and the totals of the old text, which
// the loop then builds anew from the new lines.
void TLineView::SetLines(common::LineList&& lines) {
    Clear();
    lines_ = std::move(lines);
    for (std::string_view l : lines_) {
        chars_ += l.size();
        longest_ = std::max(longest_, ExpandedWidth(l));
    }
    // Called directly, not scheduled, so that the bars have their ranges now. After Clear the
    // vertical bar stands at 0 of 0, which Refresh takes for the end and follows; the lines below
    // bring the view back to the start.
    Refresh();
    // A text set at once is read from its start; appended lines are followed at the end.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

// Everything derived from the lines goes with them: Refresh counts on from counted_, and the
// selection's ends are indexes into lines_. A drag in progress ends here too.
void TLineView::Clear() {
    lines_.clear();
    chars_ = 0;
    longest_ = 0;
    rowStart_.clear();
    // clear() alone keeps the capacity, which after a long text is eight bytes or more per line.
    rowStart_.shrink_to_fit();
    counted_ = 0;
    rows_ = 0;
    anchor_ = cursor_ = Pos{};
    dragging_ = false;
    Refresh();
}

void TLineView::SetSelectable(bool selectable) {
    selectable_ = selectable;
    viewport()->setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    // Two equal ends mean no selection, so a view that can no longer be selected in does not keep
    // a painted one.
    if (!selectable) Select({}, {});
}

std::size_t TLineView::Width(std::string_view line) const { return wrap_ ? line.size() : ExpandedWidth(line); }

// The length of the output so far serves as the column, so without wrapping this must get the line
// from its start: after "ab" a tab becomes 6 blanks. paintEvent passes whole lines in that mode
// and pieces only when wrapping.
QString TLineView::Shown(std::string_view line) const {
    if (!HasTab(line)) return ToQt(line);
    std::string out;
    for (char ch : line) {
        // A wrapped line keeps one column per character, so a tab is one blank there.
        if (ch != '\t') out += ch;
        else out.append(wrap_ ? 1 : kTab - out.size() % kTab, ' ');
    }
    return ToQt(out);
}

// Counts the columns before the byte: in "a\tb" byte 2 stands at column 8 without wrapping and at
// column 2 with it. A byte past the end counts as the end.
std::size_t TLineView::ColumnOf(std::string_view line, std::size_t byte) const {
    byte = std::min(byte, line.size());
    return wrap_ ? byte : ExpandedWidth(line.substr(0, byte));
}

// The reverse of ColumnOf. A column inside a tab goes to the nearer side: in "a\tb" the tab spans
// columns 1 to 8, so columns up to 4 give byte 1, before the tab, and 5 to 7 give byte 2, after
// it.
std::size_t TLineView::ByteAt(std::string_view line, std::size_t column) const {
    if (wrap_ || !HasTab(line)) return std::min(column, line.size());
    std::size_t c = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const std::size_t next = line[i] == '\t' ? (c / kTab + 1) * kTab : c + 1;
        if (column < next) return column - c <= (next - c) / 2 ? i : i + 1;
        c = next;
    }
    return line.size();
}

TLineView::Pos TLineView::PosAt(QPoint pos) const {
    if (lines_.empty() || counted_ < lines_.size()) return {};
    const int step = std::max(1, fontMetrics().lineSpacing());
    const double cw = CharWidth(font());
    // Division truncates towards zero, so points above the view need their own formula to round
    // down: with a step of 16, y of -1 and -16 both give row -1, and -17 gives -2.
    const qint64 rowOnScreen = pos.y() < 0 ? -1 - (-pos.y() - 1) / step : pos.y() / step;
    const qint64 row = static_cast<qint64>(verticalScrollBar()->value()) + rowOnScreen;
    if (row < 0) return {0, 0};
    // Below the last row the place is the end of the text; the test at the top has ruled out an
    // empty list, so size() - 1 is valid.
    if (static_cast<std::uint64_t>(row) >= rows_) return {lines_.size() - 1, lines_[lines_.size() - 1].size()};
    const auto r = static_cast<std::uint64_t>(row);
    const std::size_t line = LineOfRow(r);
    const std::string_view text = lines_[line];
    // 2 is the left margin paintEvent draws with, and the horizontal bar counts pixels, not
    // columns.
    const double x = pos.x() - 2 + (wrap_ ? 0 : horizontalScrollBar()->value());
    // Rounded to the nearest gap between characters: with 8 pixel cells, x = 13 gives 1.6 and so
    // column 2, the right side of the second character.
    const std::size_t column = x <= 0 ? 0 : static_cast<std::size_t>(std::lround(x / cw));
    if (!wrap_) return {line, ByteAt(text, column)};
    // Bytes in the rows of this line above the one hit: in the third row of a line wrapped at 80
    // columns, first is 160. The column is then held to the row's width and the sum to the line's
    // length.
    const std::size_t first = static_cast<std::size_t>(r - FirstRowOf(line)) * static_cast<std::size_t>(columns_);
    return {line, std::min({text.size(), first + std::min<std::size_t>(column, columns_)})};
}

// The ends are stored as given, from possibly after to: the anchor stays put while the cursor
// moves. Readers order them with min and max.
void TLineView::Select(Pos from, Pos to) {
    anchor_ = from;
    cursor_ = to;
    viewport()->update();
}

void TLineView::SelectAll() {
    // Without lines, size() - 1 would wrap around to a huge index.
    if (lines_.empty()) return;
    Select({0, 0}, {lines_.size() - 1, lines_[lines_.size() - 1].size()});
}

QString TLineView::SelectedText() const {
    if (!HasSelection()) return QString();
    // Pos compares by line first and then by column, so this is text order.
    const Pos a = std::min(anchor_, cursor_), b = std::max(anchor_, cursor_);
    std::string out;
    for (std::size_t i = a.line; i <= b.line && i < lines_.size(); ++i) {
        const std::string_view l = lines_[i];
        // Only the first and last lines are cut, the ones between go in whole: from {0, 2} to {1,
        // 1} over "abc" and "def" gives "c\nd". Columns are held to the line's length, since
        // substr throws when started past the end.
        const std::size_t from = i == a.line ? std::min(a.col, l.size()) : 0;
        const std::size_t to = i == b.line ? std::min(b.col, l.size()) : l.size();
        out.append(l.substr(from, to > from ? to - from : 0));
        if (i != b.line) out += '\n';
    }
    return ToQt(out);
}

void TLineView::CopySelection() const {
    if (HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

void TLineView::SetWordWrap(bool wrap) {
    wrap_ = wrap;
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    // Needed before the next paint: rowStart_ is filled only while wrapping, and FirstRowOf reads
    // it as soon as wrap_ is set.
    Rewrap();
}

int TLineView::Columns() const {
    const int cw = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
    // 4 is a margin of 2 pixels on each side: 804 pixels with 8 pixel characters hold 100 columns.
    // At least one column is reported, as RowsOf divides by the result.
    return std::max(1, (viewport()->width() - 4) / cw);
}

std::uint64_t TLineView::RowsOf(std::size_t i) const {
    if (!wrap_) return 1;
    const std::uint64_t len = lines_[i].size();
    const std::uint64_t cols = static_cast<std::uint64_t>(columns_);
    // Rounds up: at 80 columns, 80 bytes take one row and 81 take two. An empty line still takes a
    // row, so the starts in rowStart_ strictly increase.
    return len == 0 ? 1 : (len + cols - 1) / cols;
}

std::size_t TLineView::LineOfRow(std::uint64_t row) const {
    if (!wrap_) return static_cast<std::size_t>(row);
    return static_cast<std::size_t>(std::upper_bound(rowStart_.begin(), rowStart_.end(), row) - rowStart_.begin() - 1);
}

void TLineView::ScheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    // A zero timer fires once control is back in the event loop; with this as its context it is
    // dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this] { Refresh(); });
}

void TLineView::Rewrap() {
    columns_ = Columns();
    rowStart_.clear();
    counted_ = 0;
    rows_ = 0;
    Refresh();
}

void TLineView::Refresh() {
    refreshPending_ = false;
    QScrollBar* bar = verticalScrollBar();
    // Read before the range changes: afterwards the maximum has grown and a view that was at the
    // end no longer looks so. New lines are followed only from there; a reader further up stays
    // where they are.
    const bool atEnd = bar->value() >= bar->maximum();
    if (wrap_) {
        rowStart_.reserve(lines_.size());
        // Lines counted earlier are not visited again, so a refresh costs only what was appended.
        for (std::size_t i = counted_; i < lines_.size(); ++i) {
            // Stored before the line's own rows are added: the start of a line is the sum of the
            // rows of all lines before it.
            rowStart_.push_back(rows_);
            rows_ += RowsOf(i);
        }
    } else {
        rows_ = lines_.size();
    }
    counted_ = lines_.size();
    const int visible = std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
    // Tested before subtracting because the numbers are unsigned: 100 rows with 25 visible scroll
    // up to row 75, 10 rows do not scroll.
    const std::uint64_t maxRow = rows_ > static_cast<std::uint64_t>(visible) ? rows_ - visible : 0;
    bar->setRange(0, static_cast<int>(std::min(maxRow, kMaxBar)));
    bar->setPageStep(visible);
    bar->setSingleStep(1);
    if (atEnd) bar->setValue(bar->maximum());
    if (!wrap_) {
        const int cw = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
        // Pixels by which the widest line exceeds the view, plus a small margin: 100 columns of 8
        // pixels in a view 600 wide give 208. A negative result is clamped to 0.
        const qint64 extra = static_cast<qint64>(std::ceil(static_cast<double>(longest_) * CharWidth(font()))) -
                             viewport()->width() + 8;
        horizontalScrollBar()->setRange(0, static_cast<int>(std::clamp<qint64>(extra, 0, kMaxBar)));
        horizontalScrollBar()->setPageStep(viewport()->width());
        horizontalScrollBar()->setSingleStep(cw);
    }
    viewport()->update();
}

void TLineView::ScrollToEnd() {
    // Brings in lines whose refresh is still pending, as otherwise the maximum would stop short of
    // them.
    Refresh();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TLineView::paintEvent(QPaintEvent*) {
    // The row counts must cover the lines before rows are looked up, so a pending refresh is not
    // left to its timer.
    if (refreshPending_) Refresh();
    QPainter p(viewport());
    p.setFont(font());
    const QColor text = palette().color(QPalette::Text);
    p.setPen(text);
    const QFontMetrics fm = fontMetrics();
    const double cw = CharWidth(font());
    const int step = std::max(1, fm.lineSpacing());
    const std::uint64_t firstRow = static_cast<std::uint64_t>(verticalScrollBar()->value());
    if (lines_.empty() || firstRow >= rows_) return;
    std::size_t line = LineOfRow(firstRow);
    // The top line may begin above the view, so row starts at its first row, and the loop passes
    // over rows before firstRow without moving y.
    std::uint64_t row = FirstRowOf(line);
    const int x = 2 - (wrap_ ? 0 : horizontalScrollBar()->value());
    int y = 0;
    const std::size_t cols = static_cast<std::size_t>(columns_);
    const Pos a = std::min(anchor_, cursor_), b = std::max(anchor_, cursor_);
    const bool selection = HasSelection();
    while (line < lines_.size() && y < viewport()->height()) {
        const std::string_view textOf = Line(line);
        const std::uint64_t n = RowsOf(line);
        // The selected bytes of this line; a line end inside the selection shows as one cell.
        std::size_t selFrom = 0, selTo = 0;
        bool lineEnd = false;
        if (selection && line >= a.line && line <= b.line) {
            selFrom = line == a.line ? std::min(a.col, textOf.size()) : 0;
            selTo = line == b.line ? std::min(b.col, textOf.size()) : textOf.size();
            lineEnd = line != b.line;
        }
        for (std::uint64_t r = 0; r < n && y < viewport()->height(); ++r, ++row) {
            if (row < firstRow) continue;
            std::size_t from = 0, to = textOf.size();
            if (wrap_) {
                from = std::min<std::size_t>(textOf.size(), static_cast<std::size_t>(r) * cols);
                to = std::min(textOf.size(), from + cols);
            }
            const QString shown = Shown(textOf.substr(from, to - from));
            p.drawText(x, y + fm.ascent(), shown);
            // The part of the selection that falls in this row; it is empty when s0 is not below
            // s1.
            const std::size_t s0 = std::max(selFrom, from), s1 = std::min(selTo, to);
            const bool end = lineEnd && r + 1 == n;
            // The extra cell belongs to the line's last row. It is what makes an empty line inside
            // a selection visible, where s0 and s1 are equal.
            if (s0 < s1 || (end && selFrom <= to)) {
                const double left = x + (static_cast<double>(ColumnOf(textOf, s0)) - ColumnOf(textOf, from)) * cw;
                double right = x + (static_cast<double>(ColumnOf(textOf, std::max(s0, s1))) - ColumnOf(textOf, from)) * cw;
                if (end) right += cw;
                const QRectF band(left, y, right - left, step);
                p.fillRect(band, palette().color(QPalette::Highlight));
                // The whole row is drawn a second time in the highlight's text colour, clipped to
                // the band, so the selected characters land exactly on those already painted. The
                // restore brings back the normal pen and removes the clip for the next row.
                p.save();
                p.setClipRect(band);
                p.setPen(palette().color(QPalette::HighlightedText));
                p.drawText(x, y + fm.ascent(), shown);
                p.restore();
            }
            y += step;
        }
        ++line;
    }
}

void TLineView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Counting all lines again is needed only when the number of columns changes; otherwise the
    // new size affects just the ranges and page steps.
    if (wrap_ && Columns() != columns_) Rewrap();
    else Refresh();
}

void TLineView::CopyAll() const { QApplication::clipboard()->setText(Text()); }

void TLineView::keyPressEvent(QKeyEvent* event) {
    QScrollBar* bar = verticalScrollBar();
    if (selectable_ && event->matches(QKeySequence::Copy)) {
        CopySelection();
    } else if (selectable_ && event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        // Without selecting there is no part to copy, so both the copy and the select-all keys put
        // the whole text on the clipboard.
        CopyAll();
    } else if (event->key() == Qt::Key_End && event->modifiers() & Qt::ControlModifier) {
        bar->setValue(bar->maximum());
    } else if (event->key() == Qt::Key_Home && event->modifiers() & Qt::ControlModifier) {
        bar->setValue(0);
    } else if (event->key() == Qt::Key_PageDown) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    } else if (event->key() == Qt::Key_PageUp) {
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    } else if (event->key() == Qt::Key_Down) {
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    } else if (event->key() == Qt::Key_Up) {
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// Unlike PosAt, this does not clamp: above the view or past the last counted row there is no line.
// Lines still waiting for a refresh are not found yet.
std::optional<std::size_t> TLineView::LineAt(QPoint pos) const {
    if (pos.y() < 0 || counted_ == 0) return std::nullopt;
    const int step = std::max(1, fontMetrics().lineSpacing());
    const std::uint64_t row =
        static_cast<std::uint64_t>(verticalScrollBar()->value()) + static_cast<std::uint64_t>(pos.y() / step);
    if (row >= rows_) return std::nullopt;
    return LineOfRow(row);
}

void TLineView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    if (selectable_) {
        // The menu lives only while it is open, so the shortcut set here mostly serves as its
        // label; keyPressEvent handles the key itself.
        QAction* copy = menu.addAction(QStringLiteral("Копировать"), this, [this] { CopySelection(); });
        copy->setShortcut(QKeySequence::Copy);
        copy->setEnabled(HasSelection());
        menu.addSeparator();
        menu.addAction(QStringLiteral("Выделить всё"), this, [this] { SelectAll(); })->setShortcut(QKeySequence::SelectAll);
        menu.exec(event->globalPos());
        // A selectable view ends here, so ExtendMenu is called only for views that are not
        // selectable.
        return;
    }
    if (ExtendMenu) {
        // From the keyboard the event is the scroll area's own, at its coordinates.
        const QPoint at = viewport()->mapFrom(this, event->pos());
        ExtendMenu(menu, LineAt(event->reason() == QContextMenuEvent::Mouse ? event->pos() : at));
    }
    menu.addAction(QStringLiteral("Копировать всё"), this, [this] { CopyAll(); });
    menu.exec(event->globalPos());
}

void TLineView::mousePressEvent(QMouseEvent* event) {
    if (!selectable_ || event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    const Pos at = PosAt(event->position().toPoint());
    // With Shift the old anchor stays and the selection reaches to the click; a plain click puts
    // both ends at one place, which clears it.
    Select(event->modifiers() & Qt::ShiftModifier ? anchor_ : at, at);
    dragging_ = true;
}

void TLineView::DragTo(QPoint pos) {
    // Kept for the timer, which repeats the call with the same point while the pointer rests
    // outside and sends no move events.
    dragAt_ = pos;
    const QRect inside = viewport()->rect();
    if (!inside.contains(pos)) {
        // Beyond the view the text scrolls towards the pointer, on a timer while it stays there.
        QScrollBar* v = verticalScrollBar();
        QScrollBar* h = horizontalScrollBar();
        if (pos.y() < 0) v->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (pos.y() >= inside.height()) v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        if (!wrap_ && pos.x() < 0) h->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (!wrap_ && pos.x() >= inside.width()) h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        if (!dragScroll_) {
            // Made at the first need, then reused; the view owns it as its parent.
            dragScroll_ = new QTimer(this);
            dragScroll_->setInterval(50);
            connect(dragScroll_, &QTimer::timeout, this, [this] {
                // The drag can end without a release, as Clear does, so the timer checks and stops
                // itself.
                if (dragging_) DragTo(dragAt_);
                else dragScroll_->stop();
            });
        }
        if (!dragScroll_->isActive()) dragScroll_->start();
    } else if (dragScroll_) {
        dragScroll_->stop();
    }
    // Comes after the scrolling, because PosAt works from the bars' current values.
    Select(anchor_, PosAt(pos));
}

void TLineView::mouseMoveEvent(QMouseEvent* event) {
    if (!selectable_ || !dragging_) return QAbstractScrollArea::mouseMoveEvent(event);
    DragTo(event->position().toPoint());
}

void TLineView::mouseReleaseEvent(QMouseEvent* event) {
    if (!selectable_ || event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    dragging_ = false;
    if (dragScroll_) dragScroll_->stop();
    // As in every text field of the desktop: what is selected with the mouse can be pasted
    // with the middle button.
    QClipboard* clipboard = QApplication::clipboard();
    // Only some platforms, such as X11, have this second clipboard; the ordinary one is left
    // alone.
    if (HasSelection() && clipboard->supportsSelection()) clipboard->setText(SelectedText(), QClipboard::Selection);
}

void TLineView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!selectable_ || event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
    // The word under the pointer: its letters and digits.
    const Pos at = PosAt(event->position().toPoint());
    // PosAt answers {0, 0} for an empty text too, so this must come before the line is read.
    if (lines_.empty()) return;
    const std::string_view l = lines_[at.line];
    // The byte is converted first so that Cyrillic letters count as letters; an underscore belongs
    // to a word as well.
    auto word = [&](std::size_t i) { return ToQt(l.substr(i, 1)).at(0).isLetterOrNumber() || l[i] == '_'; };
    // Both ends grow from the click: in "foo bar" a click at 5 selects 4 to 7. With no word
    // character on either side they stay equal and nothing is selected.
    std::size_t from = at.col, to = at.col;
    while (from > 0 && word(from - 1)) --from;
    while (to < l.size() && word(to)) ++to;
    Select({at.line, from}, {at.line, to});
    // Moving the mouse before the button is released must not change the chosen word.
    dragging_ = false;
}

}  // namespace vornik::ui
