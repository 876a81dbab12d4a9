// SPDX-License-Identifier: GPL-3.0-or-later
// The explanations in the desktop shell: "Почему?" of the value dialog while its question is
// open, and "Как получено решение" from the "Решение" menu and from a solution line's menu.
#include <QAction>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>

#include "UiTestSupport.h"
#include "shell/ui/HowWindow.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/ValueDialog.h"
#include "shell/ui/WhyWindow.h"
#include "shell/widgets/LineView.h"

using namespace vornik;
using namespace vornik::ui;
using namespace vornik::ui::testing;

namespace {

// The one goal г needs п.б, which rule 2 concludes from the answer to п.а.
const QString kTwoRules = QStringLiteral(
    "Frame=Цель\n  Parent:\n  Г: ()\nEndF\nFrame=П\n  Parent:\n  А [Есть ли кашель?]: (да; нет)\n  Б: ()\nEndF\n"
    "Rule 1\n  =(П.Б; x) 50\nDo\n  =(Цель.Г; итог) 100\nEndR\n"
    "Rule 2\n  EQ(П.А; да)\nDo\n  =(П.Б; x) 80\nEndR\n");

// Copies the rows in display order into one list, so a test can compare a whole window's text at
// once, and can still do so after that window has closed.
QStringList Texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Answers the value question "да" after `whileOpen` looked at the open dialog.
void AnswerYes(ModalScript& script, TForm4* f, const std::function<void()>& whileOpen) {
    // The step runs later, inside the dialog's own event loop, when this function has returned. So
    // it keeps copies of f and whileOpen, not references to the parameters.
    script.Then([f, whileOpen](QWidget* w) {
        QCOMPARE(w, static_cast<QWidget*>(f));
        whileOpen();
        // The slot is declared (да; нет), so row 0 is "да", the only answer that satisfies rule 2.
        Child<QListWidget>(f, "ListBox1")->setCurrentRow(0);
        Child<QPushButton>(f, "Button1")->click();
    });
}

}  // namespace

class ExplanationsTest : public QObject {
    Q_OBJECT
private slots:
    void whyButtonShowsTheChainWhileTheQuestionStaysOpen();
    void howMenuItemAndSolutionLineMenuShowTheProof();
};

// The looking is done in a callback while the question is open, and the results are kept in locals
// for the checks after the search. A failed check in the callback leaves only the callback:
// AnswerYes still answers the dialog, so the search ends and the test does not hang.
void ExplanationsTest::whyButtonShowsTheChainWhileTheQuestionStaysOpen() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    TForm4* form4 = s.shell->UI.Form4;
    f->OpenChosenFile(Cp(s.Write(QStringLiteral("two.klb"), kTwoRules)));
    ModalScript script;
    QStringList chain;
    // Starts as false, so the test also fails if the callback never gets as far as setting it.
    bool questionOpen = false;
    // A QPointer becomes null if the window is deleted, so the check after the search can tell a
    // hidden window from a destroyed one without touching freed memory.
    QPointer<QWidget> window;
    AnswerYes(script, form4, [&] {
        auto* why = form4->findChild<QPushButton*>(QStringLiteral("WhyButton"));
        QVERIFY(why && why->isVisible() && why->isEnabled());
        QCOMPARE(Shown(why->text()), QStringLiteral("Почему?"));
        // Placed where no other control is.
        for (QWidget* other : std::initializer_list<QWidget*>{
                 Child<QLabel>(form4, "Label1"), Child<QLabel>(form4, "Label3"), Child<QListWidget>(form4, "ListBox1"),
                 Child<QPushButton>(form4, "Button1"), Child<QPushButton>(form4, "Button2"),
                 Child<QPushButton>(form4, "Button3"), Child<QPushButton>(form4, "Button4")})
            QVERIFY2(!why->geometry().intersects(other->geometry()), qPrintable(other->objectName()));
        why->click();
        // Looked up as a child of the question dialog. Qt does not block a window that descends
        // from the modal dialog, so the user can scroll and close it.
        window = form4->findChild<QWidget*>(QStringLiteral("WhyWindow"));
        QVERIFY(window && window->isVisible());
        chain = Texts(window->findChild<QListWidget*>(QStringLiteral("WhyList")));
        // The active modal widget must still be the question: an explanation window that were
        // modal itself would take its place here.
        questionOpen = form4->isVisible() && QApplication::activeModalWidget() == form4;
    });
    // The click runs the whole search and returns only when it is over, so the script must be
    // filled before it.
    Child<QToolButton>(f, "SpeedButton3")->click();
    QVERIFY(script.Finished());
    QCOMPARE(script.Unexpected, 0);
    // The chain goes from the question up to the goal: п.а is condition 1 of rule 2, whose п.б is
    // condition 1 of rule 1, whose conclusion is г. The 50 % comes from the number after rule 1's
    // condition; rule 2's EQ has none, so its line names no threshold.
    QCOMPARE(chain, (QStringList{
                        "Спрашивается значение п.а: «Есть ли кашель?»",
                        "Это нужно правилу 2 для условия 1: п.а = да",
                        "Правило 2 выводит значение п.б",
                        "Это нужно правилу 1 для условия 1: п.б = x (уверенность не ниже 50 %)",
                        "Правило 1 выводит значение цели консультации: г",
                    }));
    QVERIFY(questionOpen);
    // The chain was that question's: it goes with the answer, and the search went on.
    QVERIFY(window && !window->isVisible());
    // Rule 2 gives п.б 80, which passes rule 1's threshold of 50, and rule 1's own 100 leaves it
    // at 80.
    QVERIFY(Child<TLineView>(f, "RichEdit2")->Text().contains(QStringLiteral("цель.г = итог с уверенностью 80 %")));
    QCOMPARE(TMessageBox::History(), QStringList());
}

// One consultation is run first, and both ways to the proof are then tried on its result, in the
// same window.
void ExplanationsTest::howMenuItemAndSolutionLineMenuShowTheProof() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    f->OpenChosenFile(Cp(s.Write(QStringLiteral("two.klb"), kTwoRules)));
    ModalScript script;
    AnswerYes(script, s.shell->UI.Form4, [] {});
    Child<QToolButton>(f, "SpeedButton3")->click();
    QVERIFY(script.Finished());

    // "Решение" > "Как получено решение", right after "Трассировка решения".
    auto* item = f->findChild<QAction*>(QStringLiteral("HowSolution"));
    QVERIFY(item);
    QCOMPARE(Shown(item->text()), QStringLiteral("Как получено решение"));
    const QList<QAction*> menu = Child<QMenu>(f, "N2")->actions();
    // indexOf gives -1 for an action that is not in the menu, and the right side is at least 0, so
    // a missing item fails here too.
    QCOMPARE(menu.indexOf(item), menu.indexOf(Child<QAction>(f, "N6")) + 1);
    item->trigger();
    THowWindow* how = s.shell->UI.How;
    QVERIFY(how->isVisible());
    auto* tree = how->findChild<QTreeWidget*>(QStringLiteral("HowTree"));
    QVERIFY(tree);
    // Two values were concluded, so there are two proofs, in the order of derivation: п.б had to
    // be known before цель.г.
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("п.б = x с уверенностью 80 %"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("цель.г = итог с уверенностью 80 %"));
    // Hidden again, so that its being visible later can only come from the context menu.
    how->hide();

    // The context menu on that solution line shows its proof alone.
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    TLineView* pane = Child<TLineView>(f, "RichEdit2");
    pane->verticalScrollBar()->setValue(0);
    // LineCount() is one past the last index and stands for "not found" until the loop meets the
    // line.
    std::size_t line = pane->LineCount();
    for (std::size_t i = 0; i < pane->LineCount(); ++i)
        if (pane->LineText(i) == QStringLiteral("цель.г = итог с уверенностью 80 %")) line = i;
    QVERIFY(line < pane->LineCount());
    QTRY_VERIFY(pane->LineAt(QPoint(5, 0)).has_value());
    QPoint at(-1, -1);
    // Probing starts half a line down and goes on by whole lines, so each point falls near the
    // middle of a row: with a spacing of 16 the points are 8, 24, 40.
    const int step = pane->fontMetrics().lineSpacing();
    for (int y = step / 2; y < pane->viewport()->height(); y += step)
        if (pane->LineAt(QPoint(5, y)) == line) at = QPoint(5, y);
    QVERIFY2(at.y() >= 0, qPrintable(QStringLiteral("line %1 of %2 not on view, height %3, scroll %4").arg(line).arg(pane->LineCount()).arg(pane->viewport()->height()).arg(pane->verticalScrollBar()->value())));
    QStringList entries;
    // Queued before the event is sent, because the menu is handled while sendEvent is still
    // running. The timer fires in the menu's event loop, reads the entries, triggers the one under
    // test and closes the menu, which lets sendEvent return.
    QTimer::singleShot(0, pane, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // With no menu open the entries stay empty, and the comparison after the event reports it.
        if (!popup) return;
        for (QAction* a : popup->actions())
            if (!a->isSeparator()) entries << Shown(a->text());
        QAction* own = popup->findChild<QAction*>(QStringLiteral("HowSolutionOfLine"));
        if (own) own->trigger();
        popup->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, pane->viewport()->mapToGlobal(at));
    QApplication::sendEvent(pane->viewport(), &click);
    QCOMPARE(entries, (QStringList{"Как получено решение", "Копировать всё"}));
    QTRY_VERIFY(how->isVisible());
    // The tree pointer is the one found earlier, so this also relies on the window refilling its
    // tree instead of making a new one.
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("цель.г = итог с уверенностью 80 %"));
    QCOMPARE(TMessageBox::History(), QStringList());
}

// The macro makes the QApplication the widgets need and runs the private slots. The moc file is
// included after it because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ExplanationsTest)
#include "explanations_test.moc"
