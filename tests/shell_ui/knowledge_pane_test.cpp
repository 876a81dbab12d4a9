// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's knowledge base pane as the user reads it: the opened file's text from its
// first line, in cp1251 whatever the file's encoding and line ends; the mouse and Ctrl+A select,
// and Ctrl+C and the context menu copy exactly what is selected.
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QScrollBar>

#include "UiTestSupport.h"
#include "shell/ui/MainWindow.h"
#include "shell/widgets/TextPane.h"

using namespace vornik;
using namespace vornik::ui;
using namespace vornik::ui::testing;

class KnowledgePaneTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheFileFromItsFirstLine_data();
    void showsTheFileFromItsFirstLine();
    void selectionIsWhatIsCopied();
};

void KnowledgePaneTest::showsTheFileFromItsFirstLine_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    const std::string cp = FromQtLossy(QStringLiteral("TITLE=Проба\r\nFrame=Цель\r\n\tГ: (x)\r\nEndF\r\n"));
    const QStringList expected{"TITLE=Проба", "Frame=Цель", "\tГ: (x)", "EndF"};
    QTest::newRow("cp1251, CR LF") << QByteArray::fromStdString(cp) << expected;
    QTest::newRow("UTF-8 with its mark, LF") << ("\xEF\xBB\xBF" + QStringLiteral("TITLE=Проба\nFrame=Цель\n\tГ: (x)\nEndF\n").toUtf8())
                                             << expected;
}

void KnowledgePaneTest::showsTheFileFromItsFirstLine() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    // A long base first, so the pane has been scrolled: the next one is shown from its top.
    QString longBase;
    for (int i = 0; i < 2000; ++i) longBase += QStringLiteral("// строка %1\n").arg(i);
    TMessageBox::AnswerNext(10);
    f->OpenChosenFile(Cp(s.Write(QStringLiteral("long.klb"), longBase)));
    Child<TTextPane>(f, "RichEdit1")->ScrollToEnd();
    QVERIFY(Child<TTextPane>(f, "RichEdit1")->verticalScrollBar()->value() > 0);
    QFile file(s.Path(QStringLiteral("b.klb")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    TMessageBox::AnswerNext(10);
    f->OpenChosenFile(Cp(s.Path(QStringLiteral("b.klb"))));
    QStringList shown;
    for (std::size_t i = 0; i < Child<TTextPane>(f, "RichEdit1")->LineCount(); ++i)
        shown << Child<TTextPane>(f, "RichEdit1")->LineText(i);
    QCOMPARE(shown, lines);
    QCOMPARE(Child<TTextPane>(f, "RichEdit1")->verticalScrollBar()->value(), 0);
    QCOMPARE(Child<TTextPane>(f, "RichEdit1")->horizontalScrollBar()->value(), 0);
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->currentText(), QStringLiteral("г"));  // the loader read the same file
}

void KnowledgePaneTest::selectionIsWhatIsCopied() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->OpenChosenFile(Cp(s.Write(QStringLiteral("b.klb"), QStringLiteral("Frame=Цель\n\tГ: (да; нет)\nEndF\n"))));
    TTextPane* pane = Child<TTextPane>(f, "RichEdit1");
    QWidget* view = pane->viewport();
    const double cw = QFontMetricsF(pane->font()).horizontalAdvance(QLatin1Char('M'));
    const int step = pane->fontMetrics().lineSpacing();
    auto at = [&](double column, int line) { return QPoint(2 + static_cast<int>(column * cw), line * step + step / 2); };

    // From inside "Цель" to just after the tab and "Г" (the tab takes eight columns).
    QTest::mousePress(view, Qt::LeftButton, {}, at(6.2, 0));
    QTest::mouseMove(view, at(8.8, 1));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(8.8, 1));
    QCOMPARE(pane->SelectedText(), QStringLiteral("Цель\n\tГ"));
    QApplication::clipboard()->clear();
    QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Цель\n\tГ"));

    // Shift and a click extend it; a double click takes one word.
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, at(4, 2));
    QCOMPARE(pane->SelectedText(), QStringLiteral("Цель\n\tГ: (да; нет)\nEndF"));
    QTest::mouseDClick(view, Qt::LeftButton, {}, at(13.5, 1));
    QCOMPARE(pane->SelectedText(), QStringLiteral("да"));

    // Ctrl+A, then the context menu's "Копировать".
    QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->clear();
    QStringList entries;
    QTimer::singleShot(0, pane, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup) return;
        for (QAction* a : popup->actions())
            if (!a->isSeparator()) entries << a->text();
        popup->actions().first()->trigger();
        popup->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, at(1, 0), view->mapToGlobal(at(1, 0)));
    QApplication::sendEvent(view, &click);
    QCOMPARE(entries, (QStringList{"Копировать", "Выделить всё"}));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Frame=Цель\n\tГ: (да; нет)\nEndF"));
    QCOMPARE(pane->toPlainText(), QApplication::clipboard()->text());
    QCOMPARE(TMessageBox::History(), QStringList());
}

QTEST_MAIN(KnowledgePaneTest)
#include "knowledge_pane_test.moc"
