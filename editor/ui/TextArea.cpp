// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/TextArea.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "common/cp1251.h"
#include "editor/widgets/Boxes.h"

using namespace common::literals;

namespace brenmar::ui {

namespace {

// Positions are counted in three ways here: Pos::col is a byte offset into a code page 1251 line,
// a column is a place on the fixed-width grid after tabs are spread, and a pixel is a column times
// CharWidth(). Bytes and columns differ only on lines with a tab.
constexpr std::size_t kTab = 8;

// The empty check comes first because an empty view may hold a null pointer, which must not reach
// memchr.
bool HasTab(std::string_view line) { return !line.empty() && std::memchr(line.data(), '\t', line.size()); }

// A tab goes to the next multiple of kTab, so it is 1 to 8 columns wide: from column 3 it leads to
// 8, from column 8 to 16.
std::size_t NextColumn(char c, std::size_t column) { return c == '\t' ? (column / kTab + 1) * kTab : column + 1; }

// Width in columns, not bytes: "ab", a tab and "c" pass through 1, 2, 8 and 9, giving 9. Without a
// tab the byte count is the answer and no scan is needed.
std::size_t Width(std::string_view line) {
    if (!HasTab(line)) return line.size();
    std::size_t c = 0;
    for (char ch : line) c = NextColumn(ch, c);
    return c;
}

// A line as painted: tabs as blanks.
QString Shown(std::string_view line) {
    // The padding must reach the same stops as NextColumn, or the caret and the selection band
    // would drift from the painted text. With 2 characters out, a tab adds 6 blanks; with 8 out,
    // it adds 8.
    if (!HasTab(line)) return Q(std::string(line));
    std::string out;
    for (char ch : line) {
        if (ch != '\t') out += ch;
        else out.append(kTab - out.size() % kTab, ' ');
    }
    return Q(out);
}

bool IsWordChar(char c) {
    // Where char is signed, bytes from 0x80 up are negative, and the comparison with 0xC0 would
    // fail for Cyrillic letters without this cast.
    const auto b = static_cast<unsigned char>(c);
    return c == '_' || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0xC0 ||
           b == 0xA8 || b == 0xB8;  // Cyrillic letters, Ё and ё among them
}

}  // namespace

TTextArea::TTextArea(QWidget* parent) : QAbstractScrollArea(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A bar that is always shown keeps the viewport height, and with it VisibleRows(), from
    // changing when a long line appears or goes.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    blink_ = new QTimer(this);
    // The flash time covers a full on-and-off cycle, so each phase gets half of it. A zero or
    // negative value would give no usable interval, hence the 500 ms.
    blink_->setInterval(QApplication::cursorFlashTime() > 0 ? QApplication::cursorFlashTime() / 2 : 500);
    connect(blink_, &QTimer::timeout, this, [this] {
        caretOn_ = !caretOn_;
        viewport()->update();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    UpdateBars();
}

// Takes over the given lines as a whole new text. The undo and redo edits address lines by number
// in the old text, so they are dropped with it. Listeners get textChanged here too, just as for an
// edit.
void TTextArea::SetLines(std::vector<std::string>&& lines) {
    lines_ = std::move(lines);
    // At least one line must exist at all times: Clamp and the caret code use lines_.size() - 1
    // and lines_.back(), which fail on an empty vector.
    if (lines_.empty()) lines_.emplace_back();
    // The one place where longest_ is measured afresh; edits can only raise it.
    longest_ = 0;
    for (const std::string& l : lines_) longest_ = std::max(longest_, Width(l));
    undo_.clear();
    redo_.clear();
    typingOpen_ = false;
    anchor_ = cursor_ = Pos{};
    goalColumn_ = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    UpdateBars();
    viewport()->update();
    emit textChanged();
}

void TTextArea::setPlainText(const QString& text) {
    std::string cp = common::Utf8ToCp1251Lossy(text.toStdString());
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Running i up to and including cp.size() closes the last piece as well. "a\n" gives the lines
    // "a" and "", and an empty text gives one empty line.
    for (std::size_t i = 0; i <= cp.size(); ++i) {
        if (i == cp.size() || cp[i] == '\n') {
            lines.emplace_back(cp, start, i - start);
            start = i + 1;
        }
    }
    SetLines(std::move(lines));
}

// The exact inverse of the split in setPlainText: line feeds go between lines and none after the
// last, so a final empty line comes back as a trailing line feed.
QString TTextArea::toPlainText() const {
    std::size_t n = 0;
    for (const std::string& l : lines_) n += l.size() + 1;
    std::string all;
    all.reserve(n);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i) all += '\n';
        all += lines_[i];
    }
    return Q(all);
}

TTextArea::Pos TTextArea::Clamp(Pos at) const {
    // The line is limited first because the column limit depends on it. A col equal to the line's
    // size is valid and means the place after its last character.
    at.line = std::min(at.line, lines_.size() - 1);
    at.col = std::min(at.col, lines_[at.line].size());
    return at;
}

// With keepAnchor the anchor stays and the selection stretches to the new place; otherwise both
// ends meet and the selection is gone. Closing the typing run makes the next key start a new undo
// step.
void TTextArea::SetCursor(Pos at, bool keepAnchor) {
    cursor_ = Clamp(at);
    if (!keepAnchor) anchor_ = cursor_;
    typingOpen_ = false;
    goalColumn_ = ColumnOf(lines_[cursor_.line], cursor_.col);
    EnsureCursorVisible();
    Blink(true);
}

QString TTextArea::SelectedText() const {
    if (!HasSelection()) return QString();
    const Pos a = std::min(anchor_, cursor_), b = std::max(anchor_, cursor_);
    if (a.line == b.line) return Q(lines_[a.line].substr(a.col, b.col - a.col));
    std::string out = lines_[a.line].substr(a.col);
    for (std::size_t i = a.line + 1; i < b.line; ++i) {
        out += '\n';
        out += lines_[i];
    }
    out += '\n';
    out.append(lines_[b.line], 0, b.col);
    return Q(out);
}

// Puts the given lines in place of count lines starting at first and returns the old ones, which
// is what an undo step needs. The caller must keep first + count within lines_, and pass at least
// one line if the whole text is replaced.
std::vector<std::string> TTextArea::Swap(std::size_t first, std::size_t count, std::vector<std::string>&& lines) {
    std::vector<std::string> out(std::make_move_iterator(lines_.begin() + static_cast<std::ptrdiff_t>(first)),
                                 std::make_move_iterator(lines_.begin() + static_cast<std::ptrdiff_t>(first + count)));
    // Lines present on both sides are overwritten in place, and only the difference is erased or
    // inserted. Changing one line for one thus shifts nothing in a long text; one line for three
    // overwrites one and inserts two.
    const std::size_t common = std::min(count, lines.size());
    for (std::size_t i = 0; i < common; ++i) lines_[first + i] = std::move(lines[i]);
    const auto at = lines_.begin() + static_cast<std::ptrdiff_t>(first + common);
    if (count > common) {
        lines_.erase(at, at + static_cast<std::ptrdiff_t>(count - common));
    } else if (lines.size() > common) {
        lines_.insert(at, std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(common)),
                      std::make_move_iterator(lines.end()));
    }
    // longest_ is raised but not lowered, which spares a scan of the whole text on each edit. It
    // is an upper bound until SetLines measures again.
    for (std::size_t i = first; i < first + lines.size(); ++i) longest_ = std::max(longest_, Width(lines_[i]));
    return out;
}

// Insertions, deletions and typing all pass through here; undo and redo go through Flip instead.
// The range may be given in either order. With typing set, a change within one line may join the
// undo step before it.
void TTextArea::Replace(Pos from, Pos to, std::string_view text, bool typing) {
    const Pos a = Clamp(std::min(from, to)), b = Clamp(std::max(from, to));
    std::vector<std::string> repl;
    std::size_t start = 0;
    // Empty text still gives one empty piece, so repl.front() and repl.back() exist for a plain
    // deletion too.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            repl.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The length must be taken before the head and tail of the old lines are joined on, since it
    // decides where the caret lands. Replacing bytes 1 to 3 of "abcd" with "X\nYZ" makes "aX" and
    // "YZd" and puts the caret at {1, 2}, just before the "d". With a single piece, front and back
    // are the same string and a.col is added.
    const std::size_t lastLength = repl.back().size();
    repl.front().insert(0, lines_[a.line], 0, a.col);
    repl.back().append(lines_[b.line], b.col, std::string::npos);
    const Pos after{a.line + repl.size() - 1, (repl.size() == 1 ? a.col : 0) + lastLength};
    const bool oneLine = a.line == b.line && repl.size() == 1;
    // A key joins the last step only if the run is still open and that step is a typing edit of
    // this same single line. Moving the caret, undo, redo or a multi-line change closes the run.
    if (typing && oneLine && typingOpen_ && !undo_.empty() && undo_.back().typing && undo_.back().first == a.line &&
        undo_.back().count == 1) {
        // One more key of the same run: the edit already holds the line as it was before the run.
        lines_[a.line] = std::move(repl.front());
        longest_ = std::max(longest_, Width(lines_[a.line]));
        undo_.back().after = after;
    } else {
        Edit e;
        e.first = a.line;
        e.count = repl.size();
        // Both ends are saved before they move below, so that undo can bring back the selection
        // that was replaced.
        e.before = cursor_;
        e.anchorBefore = anchor_;
        e.after = after;
        e.typing = typing && oneLine;
        e.lines = Swap(a.line, b.line - a.line + 1, std::move(repl));
        undo_.push_back(std::move(e));
    }
    // Undone edits refer to line numbers and contents that this change has just made stale.
    redo_.clear();
    cursor_ = anchor_ = after;
    goalColumn_ = ColumnOf(lines_[cursor_.line], cursor_.col);
    typingOpen_ = typing && oneLine;
    // The ranges must grow before EnsureCursorVisible, because a scroll bar cuts a value down to
    // its range and a new last line would stay out of view.
    UpdateBars();
    EnsureCursorVisible();
    Blink(true);
    emit textChanged();
}

// Exchanges the stored lines with those in the text, after which the same Edit serves the opposite
// direction. If an edit had joined two lines into one, count is 1 and two lines are stored;
// undoing puts the two back, keeps the one, and count becomes 2.
void TTextArea::Flip(Edit& e, bool undoing) {
    // Must be read before the next statement, which overwrites e.lines with the lines taken out.
    const std::size_t count = e.lines.size();
    e.lines = Swap(e.first, e.count, std::move(e.lines));
    e.count = count;
    if (undoing) {
        anchor_ = Clamp(e.anchorBefore);
        cursor_ = Clamp(e.before);
    } else {
        anchor_ = cursor_ = Clamp(e.after);
    }
    typingOpen_ = false;
    goalColumn_ = ColumnOf(lines_[cursor_.line], cursor_.col);
    UpdateBars();
    EnsureCursorVisible();
    emit textChanged();
}

// Edits must be flipped strictly last-in, first-out, since each one's line numbers hold only for
// the text as it stood right after it. Moving the edit to the other stack keeps that order for
// redo.
void TTextArea::undo() {
    if (undo_.empty()) return;
    Edit e = std::move(undo_.back());
    undo_.pop_back();
    Flip(e, true);
    redo_.push_back(std::move(e));
}

void TTextArea::redo() {
    if (redo_.empty()) return;
    Edit e = std::move(redo_.back());
    redo_.pop_back();
    Flip(e, false);
    undo_.push_back(std::move(e));
}

bool TTextArea::Insert(const QString& text, bool typing) {
    QString plain = text;
    // The pair is replaced before the lone carriage return; the other way round, "a\r\nb" would
    // gain an empty line in the middle.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QChar('\r'), QChar('\n'));
    plain.replace(QChar::ParagraphSeparator, QChar('\n'));
    plain.replace(QChar::LineSeparator, QChar('\n'));
    std::string cp;
    // Conversion comes before any change, so a character outside the code page leaves the text,
    // selection and undo steps as they were. The false result tells the caller that nothing was
    // inserted.
    if (!common::Utf8ToCp1251(plain.toStdString(), cp)) {
        Boxes::Error(this, "В тексте есть символ, которого нет в кодовой странице 1251; текст не вставлен"_cp);
        return false;
    }
    // The range from anchor to cursor is replaced, so a selection gives way to the new text; with
    // no selection the range is empty. Text with a line feed is not counted as typing and gets an
    // undo step of its own.
    Replace(anchor_, cursor_, cp, typing && cp.find('\n') == std::string::npos);
    return true;
}

bool TTextArea::insertPlainText(const QString& text) { return Insert(text, false); }

void TTextArea::DeleteSelection() {
    if (HasSelection()) Replace(anchor_, cursor_, {}, false);
}

// The cursor goes to the end of the text without EnsureCursorVisible, so the view stays where the
// user was reading.
void TTextArea::selectAll() {
    anchor_ = {0, 0};
    cursor_ = {lines_.size() - 1, lines_.back().size()};
    typingOpen_ = false;
    viewport()->update();
}

void TTextArea::copy() const {
    if (HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

void TTextArea::cut() {
    if (!HasSelection()) return;
    // The copy has to come first, as deleting collapses the selection it reads.
    copy();
    DeleteSelection();
}

void TTextArea::paste() {
    const QString text = QApplication::clipboard()->text();
    // Without this check an empty clipboard, or one holding no text, would delete the selection,
    // since Insert replaces it even with nothing.
    if (!text.isEmpty()) Insert(text, false);
}

// Turns a byte offset into a column by walking the tabs before it: in "a", tab, "b" the byte
// offset 2 is column 8. Offsets past the end count as the end.
std::size_t TTextArea::ColumnOf(const std::string& line, std::size_t byte) const {
    byte = std::min(byte, line.size());
    if (!HasTab(line)) return byte;
    std::size_t c = 0;
    for (std::size_t i = 0; i < byte; ++i) c = NextColumn(line[i], c);
    return c;
}

// One letter can stand for all because the font is fixed-width. The lower limit of 1 keeps PosAt
// and print from dividing by zero.
double TTextArea::CharWidth() const { return std::max(1.0, QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M'))); }

// Whole rows only: 100 pixels at 16 per row give 6, and a partly shown seventh is not counted. The
// result is at least 1, so page keys still move in a very low window.
std::size_t TTextArea::VisibleRows() const {
    return static_cast<std::size_t>(std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing())));
}

TTextArea::Pos TTextArea::PosAt(QPoint pos) const {
    const int step = std::max(1, fontMetrics().lineSpacing());
    // Integer division rounds towards zero, which would put a point just above the view in row 0.
    // The negative branch rounds down instead: with a step of 16, y from -1 to -16 is one row up
    // and -17 is two. Dragging above the view depends on this.
    const long long row = static_cast<long long>(verticalScrollBar()->value()) +
                          (pos.y() < 0 ? -1 - (-pos.y() - 1) / step : pos.y() / step);
    if (row < 0) return {0, 0};
    if (static_cast<std::size_t>(row) >= lines_.size()) return {lines_.size() - 1, lines_.back().size()};
    const std::string& l = lines_[static_cast<std::size_t>(row)];
    // The 2 pixels are the left margin that paintEvent leaves; both must change together.
    const double x = (pos.x() - 2 + horizontalScrollBar()->value()) / CharWidth();
    std::size_t c = 0;
    for (std::size_t i = 0; i < l.size(); ++i) {
        const std::size_t next = NextColumn(l[i], c);
        // The nearer edge of a character wins. For a tab from column 2 to 8 the middle is 5, so a
        // click at 4.9 lands before it and one at 5 after it.
        if (x < (c + next) / 2.0) return {static_cast<std::size_t>(row), i};
        c = next;
    }
    return {static_cast<std::size_t>(row), l.size()};
}

// Skips separators, then the word before them: in "foo, bar" it goes from 8 to 5 and from 5 to 0.
// At column 0 it steps to the end of the line above, so Ctrl+Backspace there joins the two lines.
TTextArea::Pos TTextArea::WordStart(Pos at) const {
    const std::string& l = lines_[at.line];
    if (at.col == 0) return at.line == 0 ? at : Pos{at.line - 1, lines_[at.line - 1].size()};
    std::size_t i = at.col;
    while (i > 0 && !IsWordChar(l[i - 1])) --i;
    while (i > 0 && IsWordChar(l[i - 1])) --i;
    return {at.line, i};
}

// Mirrors WordStart but skips the word first and then the separators, so it stops where the next
// word begins: in "foo, bar" from 0 to 5. At a line's end it goes to the start of the next line.
TTextArea::Pos TTextArea::WordEnd(Pos at) const {
    const std::string& l = lines_[at.line];
    if (at.col == l.size()) return at.line + 1 == lines_.size() ? at : Pos{at.line + 1, 0};
    std::size_t i = at.col;
    while (i < l.size() && IsWordChar(l[i])) ++i;
    while (i < l.size() && !IsWordChar(l[i])) ++i;
    return {at.line, i};
}

void TTextArea::UpdateBars() {
    const std::size_t visible = VisibleRows();
    QScrollBar* v = verticalScrollBar();
    // The vertical bar counts lines, not pixels: 100 lines with 30 visible give a range of 0 to
    // 70, where 70 shows the last full page.
    v->setRange(0, static_cast<int>(lines_.size() > visible ? lines_.size() - visible : 0));
    v->setPageStep(static_cast<int>(visible));
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    const double cw = CharWidth();
    // The horizontal bar counts pixels. One extra column and 8 pixels leave room for the caret
    // after the longest line; the clamp keeps the value within int.
    const double extra = static_cast<double>(longest_ + 1) * cw - viewport()->width() + 8;
    h->setRange(0, static_cast<int>(std::clamp(extra, 0.0, 1e9)));
    h->setPageStep(viewport()->width());
    h->setSingleStep(static_cast<int>(std::ceil(cw)));
}

void TTextArea::EnsureCursorVisible() {
    QScrollBar* v = verticalScrollBar();
    const std::size_t visible = VisibleRows();
    const auto first = static_cast<std::size_t>(v->value());
    if (cursor_.line < first) v->setValue(static_cast<int>(cursor_.line));
    else if (cursor_.line >= first + visible) v->setValue(static_cast<int>(cursor_.line - visible + 1));
    QScrollBar* h = horizontalScrollBar();
    const double x = static_cast<double>(ColumnOf(lines_[cursor_.line], cursor_.col)) * CharWidth();
    const int width = viewport()->width() - 8;
    // Jumping so that a quarter of the width stays free beyond the caret means the view does not
    // shift again on each following key.
    if (x < h->value()) h->setValue(static_cast<int>(std::max(0.0, x - width / 4.0)));
    else if (x > h->value() + width) h->setValue(static_cast<int>(x - width * 3 / 4.0));
    viewport()->update();
}

// Shows the caret at once and restarts its phase, so it stays solid while keys keep coming.
// Without focus the timer is left alone.
void TTextArea::Blink(bool restart) {
    caretOn_ = true;
    if (restart && hasFocus()) blink_->start();
    viewport()->update();
}

// Follows a key that has already set cursor_. goalColumn_ is left untouched on purpose: horizontal
// sets it beforehand, and vertical needs the old one.
void TTextArea::Moved(bool keepAnchor) {
    if (!keepAnchor) anchor_ = cursor_;
    typingOpen_ = false;
    EnsureCursorVisible();
    Blink(true);
}

void TTextArea::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setFont(font());
    const QFontMetrics fm = fontMetrics();
    const double cw = CharWidth();
    const int step = std::max(1, fm.lineSpacing());
    const int x = 2 - horizontalScrollBar()->value();
    const Pos a = std::min(anchor_, cursor_), b = std::max(anchor_, cursor_);
    const bool selection = HasSelection();
    int y = 0;
    // The loop runs while a row's top is inside the view, so a partly visible last row is painted
    // although VisibleRows() leaves it out.
    for (std::size_t line = static_cast<std::size_t>(verticalScrollBar()->value());
         line < lines_.size() && y < viewport()->height(); ++line, y += step) {
        const std::string& text = lines_[line];
        const QString shown = Shown(text);
        p.setPen(palette().color(QPalette::Text));
        p.drawText(x, y + fm.ascent(), shown);
        if (selection && line >= a.line && line <= b.line) {
            const std::size_t from = line == a.line ? a.col : 0, to = line == b.line ? b.col : text.size();
            double right = x + static_cast<double>(ColumnOf(text, to)) * cw;
            if (line != b.line) right += cw;  // the line's end is selected too
            const double left = x + static_cast<double>(ColumnOf(text, from)) * cw;
            const QRectF band(left, y, right - left, step);
            p.fillRect(band, palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
            p.save();
            // The whole line is drawn again in the highlight colour and clipped to the band.
            // Drawing only the selected part would need its own start position and could shift the
            // letters.
            p.setClipRect(band);
            p.setPen(palette().color(QPalette::HighlightedText));
            p.drawText(x, y + fm.ascent(), shown);
            p.restore();
        }
        if (line == cursor_.line && hasFocus() && caretOn_) {
            const double cx = x + static_cast<double>(ColumnOf(text, cursor_.col)) * cw;
            p.fillRect(QRectF(cx, y, 1, step), palette().color(QPalette::Text));
        }
    }
}

void TTextArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateBars();
}

void TTextArea::keyPressEvent(QKeyEvent* e) {
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const std::size_t page = VisibleRows();
    // goalColumn_ keeps the wanted column across short lines: from column 10 through a line of 4
    // characters the caret stands at 4, then at 10 again on a longer one. A tab that would pass
    // the goal stops the walk before it.
    auto vertical = [&](long long rows) {
        const long long to = std::clamp<long long>(static_cast<long long>(cursor_.line) + rows, 0,
                                                   static_cast<long long>(lines_.size()) - 1);
        const std::string& l = lines_[static_cast<std::size_t>(to)];
        std::size_t col = 0, c = 0;
        while (col < l.size() && NextColumn(l[col], c) <= goalColumn_) c = NextColumn(l[col++], c);
        cursor_ = {static_cast<std::size_t>(to), col};
        // A page move scrolls the view by the same amount, so the caret keeps its row on screen;
        // for a single line EnsureCursorVisible in Moved is enough.
        if (rows > 1 || rows < -1)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(rows));
        Moved(shift);
    };
    auto horizontal = [&](Pos to) {
        cursor_ = to;
        goalColumn_ = ColumnOf(lines_[cursor_.line], cursor_.col);
        Moved(shift);
    };
    // Standard shortcuts are tested before the switch, since some of them use keys handled there,
    // such as Ctrl+Backspace.
    if (e->matches(QKeySequence::Undo)) return undo();
    if (e->matches(QKeySequence::Redo)) return redo();
    if (e->matches(QKeySequence::Copy)) return copy();
    if (e->matches(QKeySequence::Cut)) return cut();
    if (e->matches(QKeySequence::Paste)) return paste();
    if (e->matches(QKeySequence::SelectAll)) return selectAll();
    if (e->matches(QKeySequence::DeleteStartOfWord))
        return HasSelection() ? DeleteSelection() : Replace(WordStart(cursor_), cursor_, {}, false);
    if (e->matches(QKeySequence::DeleteEndOfWord))
        return HasSelection() ? DeleteSelection() : Replace(cursor_, WordEnd(cursor_), {}, false);
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // An ignored key event goes on to the parent widget, which is how plain Enter reaches
            // the window.
            if (ctrl) Insert(QStringLiteral("\n"), false);
            else e->ignore();  // the window's, as the text area does not take Enter
            return;
        // Removing one character within a line counts as typing, so a correction is undone
        // together with the run around it. Joining two lines changes the line count and is a
        // separate step.
        case Qt::Key_Backspace:
            if (HasSelection()) DeleteSelection();
            else if (cursor_.col > 0) Replace({cursor_.line, cursor_.col - 1}, cursor_, {}, true);
            else if (cursor_.line > 0) Replace({cursor_.line - 1, lines_[cursor_.line - 1].size()}, cursor_, {}, false);
            return;
        case Qt::Key_Delete:
            if (HasSelection()) DeleteSelection();
            else if (cursor_.col < lines_[cursor_.line].size()) Replace(cursor_, {cursor_.line, cursor_.col + 1}, {}, true);
            else if (cursor_.line + 1 < lines_.size()) Replace(cursor_, {cursor_.line + 1, 0}, {}, false);
            return;
        case Qt::Key_Left:
            // With a selection, a plain arrow only collapses it to the end on that side and does
            // not move further.
            if (!shift && HasSelection()) return horizontal(std::min(anchor_, cursor_));
            if (ctrl) return horizontal(WordStart(cursor_));
            if (cursor_.col > 0) return horizontal({cursor_.line, cursor_.col - 1});
            if (cursor_.line > 0) return horizontal({cursor_.line - 1, lines_[cursor_.line - 1].size()});
            // At the very start of the text the cursor stays, but the call still drops or keeps
            // the selection, closes the typing run and sets the goal column.
            return horizontal(cursor_);
        case Qt::Key_Right:
            if (!shift && HasSelection()) return horizontal(std::max(anchor_, cursor_));
            if (ctrl) return horizontal(WordEnd(cursor_));
            if (cursor_.col < lines_[cursor_.line].size()) return horizontal({cursor_.line, cursor_.col + 1});
            if (cursor_.line + 1 < lines_.size()) return horizontal({cursor_.line + 1, 0});
            return horizontal(cursor_);
        case Qt::Key_Up: return vertical(-1);
        case Qt::Key_Down: return vertical(1);
        case Qt::Key_PageUp: return vertical(-static_cast<long long>(page));
        case Qt::Key_PageDown: return vertical(static_cast<long long>(page));
        case Qt::Key_Home: return horizontal(ctrl ? Pos{0, 0} : Pos{cursor_.line, 0});
        case Qt::Key_End:
            return horizontal(ctrl ? Pos{lines_.size() - 1, lines_.back().size()} : Pos{cursor_.line, lines_[cursor_.line].size()});
        default: break;
    }
    const QString text = e->text();
    // Tab is named separately because it is a control character and isPrint() is false for it.
    if (!text.isEmpty() && !ctrl && (text.at(0).isPrint() || text == QStringLiteral("\t"))) {
        Insert(text, true);
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void TTextArea::inputMethodEvent(QInputMethodEvent* e) {
    if (!e->commitString().isEmpty()) Insert(e->commitString(), true);
    e->accept();
}

QVariant TTextArea::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImCursorRectangle) {
        const int step = fontMetrics().lineSpacing();
        const int y = static_cast<int>(cursor_.line - std::min<std::size_t>(cursor_.line, verticalScrollBar()->value())) * step;
        const int x = 2 - horizontalScrollBar()->value() +
                      static_cast<int>(static_cast<double>(ColumnOf(lines_[cursor_.line], cursor_.col)) * CharWidth());
        return QRect(x, y, 1, step);
    }
    if (query == Qt::ImEnabled) return true;
    return QAbstractScrollArea::inputMethodQuery(query);
}

void TTextArea::mousePressEvent(QMouseEvent* e) {
    const Pos at = PosAt(e->position().toPoint());
    if (e->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        // The text selected anywhere on the desktop, put where the button was pressed.
        const QString text = QApplication::clipboard()->text(QClipboard::Selection);
        // Moving the cursor first clears the selection, so the inserted text does not replace it.
        SetCursor(at);
        if (!text.isEmpty()) Insert(text, false);
        return;
    }
    if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
    // A plain press sets both ends, and the drag that follows moves only cursor_; with Shift the
    // old anchor stays and the selection is extended to the click.
    SetCursor(at, e->modifiers() & Qt::ShiftModifier);
    dragging_ = true;
}

void TTextArea::DragTo(QPoint pos) {
    dragAt_ = pos;
    const QRect inside = viewport()->rect();
    if (!inside.contains(pos)) {
        // Beyond the view the text scrolls towards the pointer, on a timer while it stays there.
        if (pos.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (pos.y() >= inside.height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        if (pos.x() < 0) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (pos.x() >= inside.width()) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // A still pointer sends no move events, so the timer repeats DragTo with the last point
        // every 50 ms. It is made on first need, reused for later drags and owned by this widget.
        if (!dragScroll_) {
            dragScroll_ = new QTimer(this);
            dragScroll_->setInterval(50);
            connect(dragScroll_, &QTimer::timeout, this, [this] {
                if (dragging_) DragTo(dragAt_);
                else dragScroll_->stop();
            });
        }
        if (!dragScroll_->isActive()) dragScroll_->start();
    } else if (dragScroll_) {
        dragScroll_->stop();
    }
    // Read after the scrolling above, so the point is matched to the lines now in view. The anchor
    // stays where the press put it.
    cursor_ = PosAt(pos);
    goalColumn_ = ColumnOf(lines_[cursor_.line], cursor_.col);
    typingOpen_ = false;
    viewport()->update();
}

void TTextArea::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return QAbstractScrollArea::mouseMoveEvent(e);
    DragTo(e->position().toPoint());
}

void TTextArea::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(e);
    dragging_ = false;
    if (dragScroll_) dragScroll_->stop();
    QClipboard* clipboard = QApplication::clipboard();
    // On platforms with a selection clipboard the text is handed over once, when the button is
    // released, and not at each step of the drag.
    if (HasSelection() && clipboard->supportsSelection()) clipboard->setText(SelectedText(), QClipboard::Selection);
}

void TTextArea::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(e);
    const Pos at = PosAt(e->position().toPoint());
    const std::string& l = lines_[at.line];
    // Grows both ways from the click while word characters last. Between two separators nothing is
    // added, and the selection is empty.
    std::size_t from = at.col, to = at.col;
    while (from > 0 && IsWordChar(l[from - 1])) --from;
    while (to < l.size() && IsWordChar(l[to])) ++to;
    anchor_ = {at.line, from};
    cursor_ = {at.line, to};
    typingOpen_ = false;
    // Moves after the double click then no longer reach DragTo, which would shrink or stretch the
    // selected word.
    dragging_ = false;
    viewport()->update();
}

void TTextArea::contextMenuEvent(QContextMenuEvent* e) {
    QMenu menu(this);
    auto item = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto action) {
        QAction* a = menu.addAction(text, this, action);
        // Shows the key beside the item; the actions belong to the menu and go with it when this
        // method returns.
        a->setShortcut(key);
        a->setEnabled(enabled);
    };
    const bool any = HasSelection();
    item(QStringLiteral("Отменить"), QKeySequence::Undo, IsUndoAvailable(), [this] { undo(); });
    item(QStringLiteral("Повторить"), QKeySequence::Redo, IsRedoAvailable(), [this] { redo(); });
    menu.addSeparator();
    item(QStringLiteral("Вырезать"), QKeySequence::Cut, any, [this] { cut(); });
    item(QStringLiteral("Копировать"), QKeySequence::Copy, any, [this] { copy(); });
    item(QStringLiteral("Вставить"), QKeySequence::Paste, !QApplication::clipboard()->text().isEmpty(), [this] { paste(); });
    item(QStringLiteral("Удалить"), QKeySequence::Delete, any, [this] { DeleteSelection(); });
    menu.addSeparator();
    item(QStringLiteral("Выделить всё"), QKeySequence::SelectAll, true, [this] { selectAll(); });
    menu.exec(e->globalPos());
}

void TTextArea::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    Blink(true);
}

void TTextArea::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    // The blink timer runs only while the widget has focus. The repaint then removes the caret and
    // gives the selection its inactive colour.
    blink_->stop();
    viewport()->update();
}

void TTextArea::print(QPrinter* printer) const {
    QPainter p(printer);
    QFont f = font();
    f.setPointSizeF(10);
    p.setFont(f);
    // Metrics are taken for the printer, not the screen, because widths and heights must be in its
    // own, usually much finer, dots.
    const QFontMetricsF fm(f, printer);
    // The painter's origin is already the corner of the printable area, so the rectangle is moved
    // to zero and only its size matters.
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution()).translated(
        -printer->pageLayout().paintRectPixels(printer->resolution()).topLeft());
    const double cw = std::max(1.0, fm.horizontalAdvance(QLatin1Char('M')));
    // At least one column, or the row loop below would not advance. With 80 columns a line of 200
    // characters takes three rows, from 0, 80 and 160; an empty line still takes one.
    const std::size_t columns = std::max<std::size_t>(1, static_cast<std::size_t>(page.width() / cw));
    const double step = std::max(1.0, fm.lineSpacing());
    double y = 0;
    for (const std::string& line : lines_) {
        const QString shown = Shown(line);
        // A long line goes on over as many printed rows as it needs.
        for (qsizetype at = 0; at == 0 || at < shown.size(); at += static_cast<qsizetype>(columns)) {
            // Tested before each row and not each line, so a long line can continue on the next
            // page.
            if (y + step > page.height()) {
                printer->newPage();
                y = 0;
            }
            p.drawText(QPointF(0, y + fm.ascent()), shown.mid(at, static_cast<qsizetype>(columns)));
            y += step;
        }
    }
}

}  // namespace brenmar::ui
