// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's text area edited as a user edits it: keys, selection, undo and the
// clipboard change its lines in place; "Перезагрузить" writes those lines byte for byte with
// CR LF and reads them into the model; a character cp1251 cannot hold is refused.
#include <QClipboard>

#include "UiTestSupport.h"
#include "editor/ui/TextArea.h"

using namespace brenmar;
using namespace brenmar::uitest;

namespace {

// Plays a key script on the area: plain characters are typed, {NAME} is one key.
void Play(ui::TTextArea* area, const QString& script) {
    // In the names S- stands for Shift and C- for Ctrl. A new key needs only an entry here to be
    // usable in the scripts.
    static const QMap<QString, std::pair<int, Qt::KeyboardModifiers>> keys = {
        {"BS", {Qt::Key_Backspace, Qt::NoModifier}},       {"DEL", {Qt::Key_Delete, Qt::NoModifier}},
        {"LEFT", {Qt::Key_Left, Qt::NoModifier}},          {"RIGHT", {Qt::Key_Right, Qt::NoModifier}},
        {"DOWN", {Qt::Key_Down, Qt::NoModifier}},          {"S-RIGHT", {Qt::Key_Right, Qt::ShiftModifier}},
        {"S-DOWN", {Qt::Key_Down, Qt::ShiftModifier}},     {"C-END", {Qt::Key_End, Qt::ControlModifier}},
        {"ENTER", {Qt::Key_Return, Qt::NoModifier}},       {"C-ENTER", {Qt::Key_Return, Qt::ControlModifier}},
        {"UNDO", {Qt::Key_Z, Qt::ControlModifier}},        {"REDO", {Qt::Key_Y, Qt::ControlModifier}},
        {"CUT", {Qt::Key_X, Qt::ControlModifier}},         {"PASTE", {Qt::Key_V, Qt::ControlModifier}},
        {"COPY", {Qt::Key_C, Qt::ControlModifier}},        {"C-LEFT", {Qt::Key_Left, Qt::ControlModifier}},
        {"C-BS", {Qt::Key_Backspace, Qt::ControlModifier}}, {"TAB", {Qt::Key_Tab, Qt::NoModifier}},
    };
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (script[i] == '{') {
            const qsizetype end = script.indexOf('}', i);
            const QString name = script.mid(i + 1, end - i - 1);
            // A misspelt name stops the whole run at once, so it can't pass as a key that did
            // nothing.
            if (!keys.contains(name)) qFatal("no key %s", qPrintable(name));
            QTest::keyClick(area, static_cast<Qt::Key>(keys[name].first), keys[name].second);
            // The loop's own step then passes the closing brace. In "{DEL}x" the brace is found at
            // 4, the name is the three characters from 1, and reading goes on at 5 with the x.
            i = end;
        } else {
            TypeText(area, QString(script[i]));
        }
    }
}

}  // namespace

class TextAreaTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ui::EditorWindows> w;
    // Made before the windows and destroyed after them, so it is there for as long as they are.
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<QTemporaryDir> dir;
    // Looked up afresh at each call because every test has its own windows; a pointer kept from
    // one test would dangle in the next.
    ui::TTextArea* area() { return Child<ui::TTextArea>(w->F.Form1, "RichEdit1"); }
    EditorState& st() { return w->State; }

    // A file of cp1251 bytes opened with "Открыть".
    void Open(const QString& name, const std::string& bytes) {
        QFile f(dir->filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        // Closing writes out what QFile still buffers, so the editor finds the whole file when it
        // opens it.
        f.close();
        // The answer is prepared before the menu item is triggered, because the file dialog is
        // modal and has to be answered while Trigger is still running.
        ModalScript script;
        script.Then(AnswerFile(dir->filePath(name)));
        Trigger(w->F.Form1, "N2");
        QVERIFY(script.Done());
        QVERIFY2(boxes->Shown.isEmpty(), qPrintable(boxes->Shown.join('|')));
        area()->setFocus();
    }
    // The name given should not exist yet: only one answer is prepared, and a file already there
    // would bring up the question whether to replace it.
    void Reload(const QString& name) {
        ModalScript script;
        script.Then(AnswerFile(dir->filePath(name)));
        Trigger(w->F.Form1, "N19");
        QVERIFY(script.Done());
    }

private slots:
    void init() {
        boxes = std::make_unique<BoxRecorder>();
        w = std::make_unique<ui::EditorWindows>();
        dir = std::make_unique<QTemporaryDir>();
        w->F.Form1->show();
        area()->show();
        area()->setFocus();
    }
    void cleanup() {
        w.reset();
        boxes.reset();
        dir.reset();
    }

    void keysEditTheLinesInPlace_data() {
        // Line and column count from 0, and the column counts characters, so a tab is one. The
        // cursor is put there before the keys are played.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("result");
        QTest::newRow("Cyrillic typed inside a line") << "Frame=А\nEndF" << 0 << 6 << "Бв" << "Frame=БвА\nEndF";
        QTest::newRow("backspace at a line's start joins it to the one above") << "ab\ncd" << 1 << 0 << "{BS}" << "abcd";
        QTest::newRow("delete at a line's end joins the next") << "ab\ncd" << 0 << 2 << "{DEL}x" << "abxcd";
        QTest::newRow("typing replaces the selection") << "abcdef" << 0 << 1 << "{S-RIGHT}{S-RIGHT}X" << "aXdef";
        QTest::newRow("a selection over lines deleted") << "ab\ncd\nef" << 0 << 1 << "{S-DOWN}{S-DOWN}{DEL}" << "af";
        QTest::newRow("Enter alone breaks nothing, Ctrl+Enter does") << "abcd" << 0 << 2 << "{ENTER}{C-ENTER}x"
                                                                      << "ab\nxcd";
        // Column 4 doesn't exist in "ab", so the cursor stands at its end there, yet the wanted
        // column is remembered and taken up again on the third line.
        QTest::newRow("down keeps the column through a short line") << "abcdef\nab\nabcdef" << 0 << 4 << "{DOWN}{DOWN}X"
                                                                    << "abcdef\nab\nabcdXef";
        // The backspace belongs to the run: "xabc" becomes "xab", then "xabd", and one undo takes
        // it all back to "x".
        QTest::newRow("a run of typing is undone at once") << "x" << 0 << 1 << "abc{BS}d{UNDO}" << "x";
        QTest::newRow("undone and redone") << "x" << 0 << 1 << "abc{UNDO}{REDO}" << "xabc";
        // Three edits are made here, the c, the line break and the d. Two undos take back the last
        // two and leave the c.
        QTest::newRow("each edit undone in turn") << "ab" << 0 << 2 << "c{C-ENTER}d{UNDO}{UNDO}" << "abc";
        // The d goes in before the c, giving "abdc". Since the cursor moved in between, the undo
        // removes the d alone.
        QTest::newRow("a moved cursor starts a new edit") << "ab" << 0 << 2 << "c{LEFT}d{UNDO}" << "abc";
        // Shift+Down from the line's start selects "one" with its line end. Pasted on the new last
        // line, it brings that line end along, hence the empty line at the end of the result.
        QTest::newRow("a cut line pasted at the end") << "one\ntwo\nthree" << 0 << 0 << "{S-DOWN}{CUT}{C-END}{C-ENTER}{PASTE}"
                                                      << "two\nthree\none\n";
        // The first paste replaces the selection, which is still there after copying, with the
        // same text; the second one adds to it.
        QTest::newRow("copy leaves the text, paste doubles the selection")
            << "ab" << 0 << 0 << "{S-RIGHT}{S-RIGHT}{COPY}{PASTE}{PASTE}" << "abab";
        QTest::newRow("word left over a tab") << "x\tслово" << 0 << 7 << "{C-LEFT}_" << "x\t_слово";
        QTest::newRow("Tab is typed") << "ab" << 0 << 1 << "{TAB}" << "a\tb";
        // The word ends at the dot: columns 11 to 16 are removed and the text up to column 10
        // stays.
        QTest::newRow("Ctrl+Backspace takes the word before") << "EQ(Пациент.Кашель" << 0 << 17 << "{C-BS}да"
                                                              << "EQ(Пациент.да";
    }
    void keysEditTheLinesInPlace() {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, col);
        QFETCH(QString, keys);
        QFETCH(QString, result);
        area()->setPlainText(text);
        // Cleared after the text is set, so that what the flags show at the end comes from the
        // keys alone.
        st().Modified = st().TextEdited = false;
        area()->SetCursor({static_cast<std::size_t>(line), static_cast<std::size_t>(col)});
        Play(area(), keys);
        QCOMPARE(area()->toPlainText(), result);
        // Text that is back where it began still counts as edited after an undo. The row that ends
        // with "x" again needs the second condition, as its text equals its result.
        const bool changed = text != result || keys.contains("UNDO");
        QCOMPARE(st().TextEdited, changed);
        QCOMPARE(st().Modified, changed);
        QVERIFY2(boxes->Shown.isEmpty(), qPrintable(boxes->Shown.join('|')));
    }

    void reloadWritesTheEditedLinesWithCrLfAndReadsThem() {
        // The empty line, the tab and the space after "Parent:" are there to be kept: a save that
        // rebuilt the text from the model could easily lose them.
        const std::string original = Cp("TITLE=Проба\r\n\r\nFrame=Цель\r\n\tParent: \r\n  Диагноз: (грипп; ангина)\r\nEndF\r\n");
        Open("base.klb", original);
        QVERIFY(!st().TextEdited);
        QCOMPARE(st().Frames.at(0)->Slots.at(0)->ValueCount, 2);
        // An edit taken back still counts as an edit: the reload writes the very same bytes.
        area()->SetCursor({4, 25});
        Play(area(), "; орви{UNDO}");
        QVERIFY(st().TextEdited);
        Reload("same.klb");
        QCOMPARE(FileBytes(dir->filePath("same.klb")), QByteArray::fromStdString(original));
        QVERIFY(!st().TextEdited);

        area()->SetCursor({4, 25});
        Play(area(), "; орви");
        Play(area(), "{C-END}{C-ENTER}");  // a line end after the last line adds no line
        Reload("edited.klb");
        QVERIFY2(boxes->Shown.isEmpty(), qPrintable(boxes->Shown.join('|')));
        QCOMPARE(FileBytes(dir->filePath("edited.klb")),
                 QByteArray::fromStdString(Cp("TITLE=Проба\r\n\r\nFrame=Цель\r\n\tParent: \r\n  Диагноз: (грипп; ангина; орви)\r\nEndF\r\n")));
        // The count rises from 2 to 3 only if the reload also read the written lines into the
        // model.
        QCOMPARE(st().Frames.at(0)->Slots.at(0)->ValueCount, 3);
        QCOMPARE(U(st().KBTitle), QStringLiteral("Проба"));
    }

    void charactersOutsideCp1251AreRefused() {
        area()->setPlainText(QStringLiteral("ab"));
        st().TextEdited = false;
        area()->SetCursor({0, 1});
        TypeText(area(), QStringLiteral("中"));
        // One good character and a line break come before the bad one. The paste is refused as a
        // whole, so not even the x gets in.
        QApplication::clipboard()->setText(QStringLiteral("x\n中"));
        Play(area(), "{PASTE}");
        QCOMPARE(area()->toPlainText(), QStringLiteral("ab"));
        QVERIFY(!st().TextEdited);
        // One box for the typed character and one for the paste.
        QCOMPARE(boxes->Shown.size(), 2);
        QVERIFY(boxes->Saw(QStringLiteral("error: В тексте есть символ, которого нет в кодовой странице 1251")));
    }

    void mouseSelectsWhatIsCopied() {
        area()->setPlainText(QStringLiteral("\tабв\nгде"));
        QVERIFY(QTest::qWaitForWindowExposed(w->F.Form1));
        const QFontMetricsF fm(area()->font());
        // One width serves for every character, so the positions below hold only for a font of
        // fixed width. Column 9.3 lies in the left part of "б", which fills 9 to 10, so the
        // selection starts before it; 2.2 lies just past "д", so it ends after that letter.
        const double cw = fm.horizontalAdvance(QLatin1Char('M'));
        const int step = area()->fontMetrics().lineSpacing();
        // From the middle of the first line's "б" (after a tab of eight columns) to after "д".
        const QPoint from(2 + static_cast<int>(9.3 * cw), step / 2), to(2 + static_cast<int>(2.2 * cw), step + step / 2);
        QTest::mousePress(area()->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(area()->viewport(), to);
        QTest::mouseRelease(area()->viewport(), Qt::LeftButton, {}, to);
        QCOMPARE(area()->SelectedText(), QStringLiteral("бв\nгд"));
        Play(area(), "{COPY}");
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("бв\nгд"));
        // A double click takes the whole word under the pointer and leaves out the tab before it.
        QTest::mouseDClick(area()->viewport(), Qt::LeftButton, {}, from);
        QCOMPARE(area()->SelectedText(), QStringLiteral("абв"));
    }
};

QTEST_MAIN(TextAreaTest)
#include "text_area_test.moc"
