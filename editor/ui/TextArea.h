// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's text area: the knowledge base as cp1251 lines, one string per file line,
// edited in place. The reader and "Перезагрузить" walk these very lines, and only the rows on
// screen are converted and painted, so a base of 50 MB costs its lines and no text document.
// Undo and redo take back whole edits (a run of typing in one line is one edit). The font is
// fixed-width; a tab stands for the blanks up to the next multiple of 8 columns. Enter alone is
// left to the window; a line break is typed with Ctrl+Enter or pasted.
#include <QAbstractScrollArea>
#include <QString>
#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QPrinter;
class QTimer;

namespace brenmar::ui {

class TTextArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TTextArea(QWidget* parent = nullptr);

    // Never empty: an empty text is one empty line.
    const std::vector<std::string>& Lines() const { return lines_; }
    // Replaces the text (undo history and selection go); textChanged follows.
    void SetLines(std::vector<std::string>&& lines);
    void setPlainText(const QString& text);
    QString toPlainText() const;
    void clear() { SetLines({}); }

    // A place in the text: a line and the byte (character) of it before which it stands.
    struct Pos {
        std::size_t line = 0, col = 0;
        auto operator<=>(const Pos&) const = default;
    };
    Pos Cursor() const { return cursor_; }
    // Moves the cursor (keepAnchor: the selection runs from where it started to there).
    void SetCursor(Pos at, bool keepAnchor = false);
    bool HasSelection() const { return anchor_ != cursor_; }
    QString SelectedText() const;

    // As typed at the cursor, replacing the selection; "\n" breaks the line. A text with a
    // character cp1251 cannot hold is refused with a box; false then.
    bool insertPlainText(const QString& text);
    void selectAll();
    void copy() const;
    void cut();
    void paste();
    void undo();
    void redo();
    bool IsUndoAvailable() const { return !undo_.empty(); }
    bool IsRedoAvailable() const { return !redo_.empty(); }

    // The whole text, long lines wrapped at the page's width, pages as they fill.
    void print(QPrinter* printer) const;

signals:
    // After every change of the text, by the user or by SetLines.
    void textChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // Tab is typed into the text, not a move to the next control.
    bool focusNextPrevChild(bool) override { return false; }

private:
    // One edit, kept to be undone: the lines from first that are not in the text now, and how
    // many lines stand there in their place; swapping them back and forth undoes and redoes.
    struct Edit {
        std::size_t first = 0, count = 0;
        std::vector<std::string> lines;
        Pos before, anchorBefore, after;
        bool typing = false;
    };
    // Replaces the text between two places by text (cp1251, "\n" between lines).
    void Replace(Pos from, Pos to, std::string_view text, bool typing);
    // Puts lines in place of count lines from first; the lines taken out are returned.
    std::vector<std::string> Swap(std::size_t first, std::size_t count, std::vector<std::string>&& lines);
    void Flip(Edit& edit, bool undoing);
    bool Insert(const QString& text, bool typing);
    void DeleteSelection();
    Pos Clamp(Pos at) const;
    Pos PosAt(QPoint viewportPos) const;
    Pos WordStart(Pos at) const;
    Pos WordEnd(Pos at) const;
    std::size_t ColumnOf(const std::string& line, std::size_t byte) const;
    std::size_t VisibleRows() const;
    double CharWidth() const;
    void UpdateBars();
    void EnsureCursorVisible();
    void Moved(bool keepAnchor);
    void DragTo(QPoint viewportPos);
    void Blink(bool restart);

    std::vector<std::string> lines_{1};
    std::size_t longest_ = 0;  // columns of the widest line seen since the text was set
    Pos anchor_, cursor_;
    std::size_t goalColumn_ = 0;  // where Up and Down keep the cursor
    std::vector<Edit> undo_, redo_;
    bool typingOpen_ = false;  // the last edit is a run of typing that the next key may extend
    bool dragging_ = false, caretOn_ = true;
    QPoint dragAt_;
    QTimer* dragScroll_ = nullptr;
    QTimer* blink_ = nullptr;
};

}  // namespace brenmar::ui
