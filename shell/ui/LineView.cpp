/*
 * Shows a growing list of lines by mapping screen rows to lines. AddLine only stores the text and
 * schedules a Refresh, which counts the rows of the new lines, records where each line starts and
 * updates the scroll bars. Painting and LineAt then find a line by binary search in those starts.
 * A change of the wrap width makes the starts stale, so Rewrap drops them and Refresh counts from
 * the first line again.
 */
#include "shell/ui/LineView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "shell/ui/QtText.h"

namespace vornik::ui {

namespace {
// Scroll bars hold ints: rows beyond that are reached by scrolling in steps of several rows.
constexpr std::uint64_t kMaxBar = std::numeric_limits<int>::max() / 2;
}  // namespace

TLineView::TLineView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    // Being always on, the bar never changes the viewport's width, so the wrap width does not
    // depend on how many lines there are.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
}

std::string_view TLineView::Line(std::size_t i) const { return lines_[i]; }

QString TLineView::LineText(std::size_t i) const { return ToQt(Line(i)); }

QString TLineView::Text() const {
    QString all = ToQt(std::string_view());
    // In cp1251 a byte is one character, so the byte count plus a newline per line is enough.
    all.reserve(static_cast<qsizetype>(chars_ + lines_.size()));
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i) all += QLatin1Char('\n');
        all += LineText(i);
    }
    return all;
}

void TLineView::AddLine(std::string_view line) {
    lines_.push_back(line);
    chars_ += line.size();
    ScheduleRefresh();
}

// The row starts and totals must go together with the lines, because Refresh resumes counting at
// rowStart_.size().
void TLineView::Clear() {
    lines_.clear();
    chars_ = 0;
    rowStart_.clear();
    rowStart_.shrink_to_fit();
    rows_ = 0;
    Refresh();
}

void TLineView::SetWordWrap(bool wrap) {
    wrap_ = wrap;
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    Rewrap();
}

int TLineView::Columns() const {
    const int cw = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
    // Leaves out 4 pixels, as text is painted from x = 2: a width of 804 with 8-pixel characters
    // gives 100 columns.
    return std::max(1, (viewport()->width() - 4) / cw);
}

std::uint64_t TLineView::RowsOf(std::size_t i) const {
    if (!wrap_) return 1;
    const std::uint64_t len = lines_[i].size();
    const std::uint64_t cols = static_cast<std::uint64_t>(columns_);
    // Rounds up: 200 characters in 80 columns take (200 + 79) / 80 = 3 rows. An empty line still
    // takes one.
    return len == 0 ? 1 : (len + cols - 1) / cols;
}

void TLineView::ScheduleRefresh() {
    // Many lines added in one turn of the event loop share a single refresh.
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] { Refresh(); });
}

void TLineView::Rewrap() {
    columns_ = Columns();
    // With no starts left, Refresh recounts every line, so the cost grows with the whole list.
    rowStart_.clear();
    rows_ = 0;
    Refresh();
}

void TLineView::Refresh() {
    refreshPending_ = false;
    QScrollBar* bar = verticalScrollBar();
    // Read before the range changes: the view follows new lines only if it was already at the end,
    // and otherwise stays where the user scrolled.
    const bool atEnd = bar->value() >= bar->maximum();
    rowStart_.reserve(lines_.size());
    // Counts only lines not counted yet. Lines of 1, 3 and 1 rows get the starts 0, 1 and 4, and
    // rows_ becomes 5.
    for (std::size_t i = rowStart_.size(); i < lines_.size(); ++i) {
        rowStart_.push_back(rows_);
        rows_ += RowsOf(i);
    }
    const int visible = std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
    // The comparison keeps the unsigned subtraction from wrapping round when everything fits.
    const std::uint64_t maxRow = rows_ > static_cast<std::uint64_t>(visible) ? rows_ - visible : 0;
    bar->setRange(0, static_cast<int>(std::min(maxRow, kMaxBar)));
    bar->setPageStep(visible);
    bar->setSingleStep(1);
    if (atEnd) bar->setValue(bar->maximum());
    if (!wrap_) {
        std::size_t longest = 0;
        // Only the lines on screen matter for the width; a full scan would cost every refresh.
        const std::size_t first = lines_.size() > 2000 ? lines_.size() - 2000 : 0;
        for (std::size_t i = first; i < lines_.size(); ++i) longest = std::max(longest, Line(i).size());
        const int cw = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
        // Computed in 64 bits so a very long line cannot overflow: 100 characters of 8 pixels in a
        // 600-pixel view give 800 - 600 + 8 = 208.
        const qint64 extra = static_cast<qint64>(longest) * cw - viewport()->width() + 8;
        horizontalScrollBar()->setRange(0, static_cast<int>(std::clamp<qint64>(extra, 0, kMaxBar)));
        horizontalScrollBar()->setPageStep(viewport()->width());
        horizontalScrollBar()->setSingleStep(cw);
    }
    viewport()->update();
}

void TLineView::ScrollToEnd() {
    // Counts lines still pending first, or the maximum would stop short of them.
    Refresh();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TLineView::paintEvent(QPaintEvent*) {
    // Lines may have arrived since the last refresh; the loop below needs their row starts.
    if (refreshPending_) Refresh();
    QPainter p(viewport());
    p.setFont(font());
    p.setPen(palette().color(QPalette::Text));
    const QFontMetrics fm = fontMetrics();
    const int step = std::max(1, fm.lineSpacing());
    const std::uint64_t firstRow = static_cast<std::uint64_t>(verticalScrollBar()->value());
    if (lines_.empty() || firstRow >= rows_) return;
    std::size_t line = static_cast<std::size_t>(
        std::upper_bound(rowStart_.begin(), rowStart_.end(), firstRow) - rowStart_.begin() - 1);
    std::uint64_t row = rowStart_[line];
    const int x = 2 - (wrap_ ? 0 : horizontalScrollBar()->value());
    int y = 0;
    const int cols = columns_;
    while (line < lines_.size() && y < viewport()->height()) {
        const std::string_view text = Line(line);
        const std::uint64_t n = RowsOf(line);
        for (std::uint64_t r = 0; r < n && y < viewport()->height(); ++r, ++row) {
            // The first line may begin above the view; its hidden rows are passed over without
            // moving y.
            if (row < firstRow) continue;
            std::string_view piece = text;
            // Row r shows the bytes from r * cols on: with 80 columns, row 1 starts at byte 80.
            if (wrap_) piece = text.substr(std::min<std::size_t>(text.size(), r * cols), cols);
            p.drawText(x, y + fm.ascent(), ToQt(piece));
            y += step;
        }
        ++line;
    }
}

void TLineView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new height, or a width change of less than a column, leaves the row starts valid.
    if (wrap_ && Columns() != columns_) Rewrap();
    else Refresh();
}

void TLineView::CopyAll() const { QApplication::clipboard()->setText(Text()); }

void TLineView::keyPressEvent(QKeyEvent* event) {
    QScrollBar* bar = verticalScrollBar();
    // There is no partial selection, so both shortcuts copy the whole text.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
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

std::optional<std::size_t> TLineView::LineAt(QPoint pos) const {
    if (pos.y() < 0 || rowStart_.empty()) return std::nullopt;
    const int step = std::max(1, fontMetrics().lineSpacing());
    // Uses the same row height as paintEvent: at scroll position 10 with 16-pixel rows, y = 40 is
    // row 12.
    const std::uint64_t row =
        static_cast<std::uint64_t>(verticalScrollBar()->value()) + static_cast<std::uint64_t>(pos.y() / step);
    if (row >= rows_) return std::nullopt;
    return static_cast<std::size_t>(std::upper_bound(rowStart_.begin(), rowStart_.end(), row) - rowStart_.begin() - 1);
}

void TLineView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    if (ExtendMenu) {
        // From the keyboard the event is the scroll area's own, at its coordinates.
        const QPoint at = viewport()->mapFrom(this, event->pos());
        ExtendMenu(menu, LineAt(event->reason() == QContextMenuEvent::Mouse ? event->pos() : at));
    }
    menu.addAction(QStringLiteral("Копировать всё"), this, [this] { CopyAll(); });
    // Blocks until the menu closes, so the local menu outlives its use.
    menu.exec(event->globalPos());
}

}  // namespace vornik::ui
