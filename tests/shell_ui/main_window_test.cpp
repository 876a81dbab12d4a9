// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven as a user drives it: its commands and enabled states after loading a
// base of one goal and of several, the goal list's rules, the open dialog, a whole consultation
// through the real dialogs (also showing that modal dialogs and repaints work inside a search),
// the trace window, the busy signs of a long search and its "Прервать".
#include <QDir>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

#include "UiTestSupport.h"
#include "common/files.h"
#include "shell/ui/AboutBox.h"
#include "shell/ui/AllValuesDialog.h"
#include "shell/ui/CommentViewer.h"
#include "shell/ui/FactViewer.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/TaskDialog.h"
#include "shell/ui/TraceWindow.h"
#include "shell/ui/ValueDialog.h"
#include "shell/widgets/LineView.h"

using namespace vornik;
using namespace vornik::ui;
using namespace vornik::ui::testing;

namespace {

// Rule 1 also needs the date 01.01.2000, which the empty slot Д does not hold, so only rule 2
// concludes and the goal becomes y, not x. П.А has a single value, so nothing is asked. Tests that
// look for "г:(y)" or "цель.г = y" depend on this.
const QString kOneGoal = QStringLiteral(
    "TITLE=Один\nCOMPANY=Фирма\n\nFrame=Цель\n  Parent:\n  Г: (x)\nEndF\n\nFrame=П\n  Parent:\n  А: (да)\n"
    "  Д(дата): ()\nEndF\n\nRule 1\n  EQ(П.А; да)\n  EQ(П.Д; 01.01.2000)\nDo\n  =(Цель.Г; x) 100\nEndR\n\n"
    "Rule 2\n  EQ(П.А; да)\nDo\n  =(Цель.Г; y) 100\nEndR\n");

// Rule i proves rule i+1 twice: a search of 2^levels proofs, each also deriving П.А.
QString Branching(int levels) {
    QString kb = QStringLiteral("Frame=Цель\n  Parent:\n  Г: (x)\nEndF\nFrame=П\n  Parent:\n  А: (да)\nEndF\n");
    // Rule i is entered 2^(i-1) times. With 12 levels that is 1 + 2 + ... + 2048 = 4095 entries,
    // enough to pass a budget of 2000 steps and still finish quickly without it; with 26 levels it
    // is 67108863.
    for (int i = 1; i <= levels; ++i) {
        kb += QStringLiteral("Rule %1\n  =(П.А; any)\nDo\n").arg(i);
        // The last rule gets no go lines, which ends the recursion.
        if (i < levels) kb += QStringLiteral("  go(п; %1) 100\n  go(п; %1) 100\n").arg(i + 1);
        // Only rule 1 concludes the goal, and the line stands after its two go lines, so the
        // goal's solution line is the sign of a search that was not cut short.
        if (i == 1) kb += QStringLiteral("  =(Цель.Г; x) 100\n");
        kb += QStringLiteral("EndR\n");
    }
    return kb;
}

// The result is a copy, so lines taken before a window is hidden or cleared can be compared with
// what it shows later.
QStringList Lines(const TLineView* v) {
    QStringList out;
    for (std::size_t i = 0; i < v->LineCount(); ++i) out << v->LineText(i);
    return out;
}

// Clicks the middle of the row as a user would, instead of setting the current row. visualItemRect
// is in viewport coordinates, hence the viewport as target. The row must exist and be scrolled
// into view.
void ChooseRow(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}


}  // namespace

// Each test builds its own Shell, so none depends on another's loaded base. Commands that open a
// dialog block until it closes; the tests therefore queue ModalScript steps first, trigger the
// command, and then check with Finished() that the steps ran. Message boxes are prepared with
// AnswerNext and read back from TMessageBox::History().
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void layoutDependsOnTheHeightOnly();
    void startsWithDescribedControls();
    void oneGoalRunsAtOnceWithoutQuestions();
    void severalGoalsNeedAChoice();
    void goalListTakesOnlyItsItems();
    void openDialogCancelledBeforeAndAfterALoad();
    void wholeConsultationThroughTheWindows();
    void clearingTheFactBase();
    void traceWindowClearsAndPrintsToPdf();
    void helpAndAboutShowTheirWindows();
    void threeExitsCloseTheWindow();
    void longSearchShowsItWorksAndStops();
    void stepBudgetIsSetInTheSearchSettings();
    void runTimeErrorIsShownAndTheProgramGoesOn();
    void unreadableFileIsSaidAndChangesNothing();
    void anyFileNameIsOpenedConsultedAndShown_data();
    void anyFileNameIsOpenedConsultedAndShown();
};

void MainWindowTest::layoutDependsOnTheHeightOnly() {
    // LayoutFor is static and takes only a height, so the numbers are checked without a window:
    // 384 is half of 768, the lower pane starts 20 below the label, at 404, and ends at 404 + 274
    // = 678.
    const TForm1::Layout l = TForm1::LayoutFor(768);
    QCOMPARE(l.Label1Top, 384);
    QCOMPARE(l.RichEdit2Top, 404);
    QCOMPARE(l.RichEdit2Height, 274);
    QCOMPARE(l.RichEdit1Height, 349);

    Shell s;
    TForm1* f = s.shell->UI.Form1;
    f->show();
    // Grows and then shrinks the window, so the positions must be worked out anew in both
    // directions.
    for (QSize size : {QSize(800, 600), QSize(1200, 900), QSize(480, 360)}) {
        f->resize(size);
        // The window system may grant a new size later than resize() returns, so the geometry is
        // read only after the size has arrived.
        QTRY_COMPARE(f->size(), size);
        const QWidget* client = f->centralWidget();
        // QRect::bottom() is top + height - 1, so the 1 is added to get the true lower edge, which
        // must lie 12 pixels above the client area's end.
        QCOMPARE(Child<TLineView>(f, "RichEdit2")->geometry().bottom() + 1, client->height() - 12);
        QCOMPARE(Child<TLineView>(f, "RichEdit2")->width(), client->width());
        // The strict comparisons keep the three controls from overlapping: knowledge base pane,
        // goal label, solution pane, from top to bottom.
        QVERIFY(Child<TTextPane>(f, "RichEdit1")->geometry().bottom() < Child<QLabel>(f, "Label1")->y());
        QVERIFY(Child<QLabel>(f, "Label1")->geometry().bottom() < Child<TLineView>(f, "RichEdit2")->y());
        QVERIFY(Child<TLineView>(f, "RichEdit2")->height() >= 40);
    }
}

void MainWindowTest::startsWithDescribedControls() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QCOMPARE(f->windowTitle(), QStringLiteral("Экспертная система"));
    QCOMPARE(Child<QLabel>(f, "Label1")->text(), QStringLiteral("Цель: "));
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->count(), 0);
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->width(), 145);
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->toolTip(), QStringLiteral("Выбор цели"));
    const QList<QAction*> top = f->menuBar()->actions();
    QStringList captions;
    for (QAction* a : top) captions << Shown(a->text());
    QCOMPARE(captions, (QStringList{"Файл", "Решение", "Помощь", "Выход"}));
    struct Item {
        const char* name;
        const char* text;
    };
    // Actions are looked up by object name and then compared by text, so renaming an object breaks
    // the test as surely as changing its caption.
    for (const Item& i : {Item{"OpenF", "Открыть базу знаний..."}, Item{"Facts", "Открыть базу данных..."},
                          Item{"N5", "Выход"}, Item{"N4", "Выбор цели"}, Item{"LogOutput", "Поиск решения"},
                          Item{"LogOutputAgain", "Поиск следующего решения"}, Item{"N6", "Трассировка решения"},
                          Item{"ViewFact", "Просмотр базы данных"}, Item{"DelFact", "Очистка базы данных"},
                          Item{"N7", "Вызов справки"}, Item{"N9", "О программе"}, Item{"N10", "Выход"}}) {
        QAction* a = f->findChild<QAction*>(QString::fromLatin1(i.name));
        // The name is the failure message; without it a missing action in this loop could not be
        // told from the others.
        QVERIFY2(a, i.name);
        QCOMPARE(Shown(a->text()), QString::fromUtf8(i.text));
    }
    struct Button {
        const char* name;
        const char* hint;
        int width;
    };
    // Listed in the order in which they stand on the tool bar, not by number: 8 and 9 come before
    // 6 and 7. The loop below relies on this order.
    const Button buttons[] = {{"SpeedButton1", "Открыть БЗ", 23},  {"SpeedButton2", "Открыть базу фактов", 23},
                              {"SpeedButton3", "Решение", 24},     {"SpeedButton4", "Следующее решение", 23},
                              {"SpeedButton5", "Траcсировка", 23}, {"SpeedButton8", "Факты", 23},
                              {"SpeedButton9", "Удалить факты", 23}, {"SpeedButton6", "Помощь", 23},
                              {"SpeedButton7", "Выход", 23}};
    // The order check starts from the goal list's left edge, and each button that passes becomes
    // the new limit.
    int lastX = Child<QComboBox>(f, "ComboBox1")->x();
    for (const Button& b : buttons) {
        auto* w = f->findChild<QToolButton*>(QString::fromLatin1(b.name));
        QVERIFY2(w, b.name);
        QCOMPARE(w->toolTip(), QString::fromUtf8(b.hint));
        QCOMPARE(w->size(), QSize(b.width, 23));
        QVERIFY2(!w->icon().isNull(), b.name);
        // The first two buttons stand to the left of the goal list, so they are left out of the
        // comparison; their place is checked after the loop.
        if (w != Child<QToolButton>(f, "SpeedButton1") && w != Child<QToolButton>(f, "SpeedButton2")) {
            QVERIFY2(w->x() > lastX, b.name);  // left to right, after the goal list
            lastX = w->x();
        }
    }
    // The fourth letter of this hint is a Latin "c", which looks the same as the Cyrillic letter
    // after it. Retyping the hint wholly in Cyrillic changes the string and fails here.
    QVERIFY(Child<QToolButton>(f, "SpeedButton5")->toolTip().at(3) == QLatin1Char('c'));
    QVERIFY(Child<QComboBox>(f, "ComboBox1")->x() > Child<QToolButton>(f, "SpeedButton2")->x());
    QCOMPARE(Child<QFileDialog>(f, "OpenDialog1")->nameFilters(),
             (QStringList{"Базы знаний (*.klb)", "Все файлы (*.*)"}));
    QCOMPARE(Child<QFileDialog>(f, "OpenDialog1")->defaultSuffix(), QStringLiteral("klb"));
    QCOMPARE(Child<QFileDialog>(f, "OpenDialog2")->nameFilters(), (QStringList{"Факты (*.dtb)", "Все файлы (*.*)"}));
    for (QWidget* w : std::initializer_list<QWidget*>{s.shell->UI.Form2, s.shell->UI.Form3, s.shell->UI.Form4,
                                                      s.shell->UI.Form7, s.shell->UI.Form11})
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
}

void MainWindowTest::oneGoalRunsAtOnceWithoutQuestions() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    f->OpenChosenFile(Cp(s.Write(QStringLiteral("one.klb"), kOneGoal)));
    QCOMPARE(f->windowTitle(), QStringLiteral("Экспертная система: Один , Фирма"));
    // With a single goal there is nothing to choose: it is selected by the load itself, and both
    // ways of choosing, the list and "Выбор цели", are disabled.
    QVERIFY(!Child<QComboBox>(f, "ComboBox1")->isEnabled());
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->currentText(), QStringLiteral("г"));
    QCOMPARE(Child<QLabel>(f, "Label1")->text(), QStringLiteral("Цель: г"));
    QVERIFY(!Child<QAction>(f, "N4")->isEnabled());
    QVERIFY(Child<TTextPane>(f, "RichEdit1")->toPlainText().startsWith(QStringLiteral("TITLE=Один")));
    ModalScript script;  // no step: the one-entry menu and the date slot ask nothing
    Child<QToolButton>(f, "SpeedButton3")->click();
    // Unexpected counts the windows no step was queued for; together with the empty Shown list it
    // proves that the search opened no dialog.
    QCOMPARE(script.Unexpected, 0);
    QVERIFY2(script.Shown.isEmpty(), qPrintable(script.Shown.join(',')));
    const QStringList lines = Lines(Child<TLineView>(f, "RichEdit2"));
    QVERIFY2(lines.contains(QStringLiteral("ЦЕЛЬ >> г")), qPrintable(lines.join('\n')));
    // y and not x, because only rule 2's conditions hold.
    QVERIFY2(lines.contains(QStringLiteral("цель.г = y с уверенностью 100 %")), qPrintable(lines.join('\n')));
    QCOMPARE(TMessageBox::History(), QStringList());
}

void MainWindowTest::severalGoalsNeedAChoice() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    // "Поиск решения" and "Поиск следующего решения" with no goal: the warning, nothing else.
    TMessageBox::AnswerNext(2);
    Child<QAction>(f, "LogOutput")->trigger();
    Child<QToolButton>(f, "SpeedButton4")->click();
    QCOMPARE(TMessageBox::History(), (QStringList{"warning: Не выбрана цель!", "warning: Не выбрана цель!"}));
    QCOMPARE(Child<TLineView>(f, "RichEdit2")->LineCount(), std::size_t(0));
    // Cleared so that the check after the load sees only what the load itself reported.
    TMessageBox::ClearHistory();

    // The companion file is copied before the base is opened, so that it already lies in the same
    // folder when the loader runs.
    s.CopyExample(QStringLiteral("diagnosis.lvd"));
    f->OpenChosenFile(Cp(s.CopyExample(QStringLiteral("diagnosis.klb"))));
    QVERIFY(Child<QComboBox>(f, "ComboBox1")->isEnabled());
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->count(), 2);
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->itemText(0), QStringLiteral("диагноз"));
    // With two goals the load selects neither, and the text stays empty until the user chooses.
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->currentText(), QString());
    QVERIFY(Child<QAction>(f, "N4")->isEnabled());
    QCOMPARE(TMessageBox::History(), QStringList());

    // "Выбор цели": the task dialog; its answer becomes the goal.
    ModalScript script;
    // Row 1 is the second goal, "рекомендация". The default of row 0 would not show that the
    // choice was carried over.
    script.Then([&](QWidget* w) {
        QCOMPARE(w, static_cast<QWidget*>(s.shell->UI.Form3));
        ChooseRow(Child<QListWidget>(s.shell->UI.Form3, "ListBox1"), 1);
        Child<QPushButton>(s.shell->UI.Form3, "Button1")->click();
    });
    Child<QAction>(f, "N4")->trigger();
    QVERIFY(script.Finished());
    QCOMPARE(Child<QLabel>(f, "Label1")->text(), QStringLiteral("Цель: рекомендация"));
    // The label alone could be right while the engine still had another goal, so the context is
    // checked as well.
    QCOMPARE(ToQt(s.shell->State.FactBase.Context->Goal), QStringLiteral("рекомендация"));
}

void MainWindowTest::goalListTakesOnlyItsItems() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    s.CopyExample(QStringLiteral("diagnosis.lvd"));
    f->OpenChosenFile(Cp(s.CopyExample(QStringLiteral("diagnosis.klb"))));
    QLineEdit* edit = Child<QComboBox>(f, "ComboBox1")->lineEdit();
    edit->setFocus();
    // "диаг" is only the beginning of an item, so it must not count as a choice; "ноз" completes
    // it to "диагноз", and only then does the goal change.
    Type(edit, QStringLiteral("диаг"));
    QCOMPARE(Child<QLabel>(f, "Label1")->text(), QStringLiteral("Цель: "));
    Type(edit, QStringLiteral("ноз"));
    QCOMPARE(Child<QLabel>(f, "Label1")->text(), QStringLiteral("Цель: диагноз"));
    Type(edit, QStringLiteral("ы"));  // no item any more: the goal stays
    QCOMPARE(Child<QLabel>(f, "Label1")->text(), QStringLiteral("Цель: диагноз"));
    Child<QComboBox>(f, "ComboBox1")->setCurrentIndex(1);  // as chosen from the drop-down list
    QCOMPARE(Child<QLabel>(f, "Label1")->text(), QStringLiteral("Цель: рекомендация"));
    // The index counts from 0, so 1 is the second goal. The list and the consultation context must
    // agree on it.
    QCOMPARE(s.shell->State.FactBase.Context->Index, 1);
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->count(), 2);  // typing adds no items
}

void MainWindowTest::openDialogCancelledBeforeAndAfterALoad() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    s.CopyExample(QStringLiteral("diagnosis.lvd"));
    const QString klb = s.CopyExample(QStringLiteral("diagnosis.klb"));
    // One script serves the three dialogs in turn; each step is queued just before the command
    // that uses it.
    ModalScript script;
    script.Then([&](QWidget* w) {
        QCOMPARE(w, static_cast<QWidget*>(Child<QFileDialog>(f, "OpenDialog1")));
        Child<QFileDialog>(f, "OpenDialog1")->reject();
    });
    Child<QAction>(f, "OpenF")->trigger();
    QVERIFY(script.Finished());
    // Cancelling with nothing loaded must leave the window as it was at the start: plain title, no
    // goals, empty pane.
    QCOMPARE(f->windowTitle(), QStringLiteral("Экспертная система"));
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->count(), 0);
    QVERIFY(Child<TTextPane>(f, "RichEdit1")->toPlainText().isEmpty());

    script.Then([&](QWidget*) { AcceptFile(Child<QFileDialog>(f, "OpenDialog1"), klb); });
    Child<QToolButton>(f, "SpeedButton1")->click();
    QVERIFY(script.Finished());
    QCOMPARE(ToQt(s.shell->State.KBFileName), klb);
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->count(), 2);

    // Cancelled after a load: the same knowledge base is opened again.
    Child<QComboBox>(f, "ComboBox1")->setCurrentIndex(0);
    s.shell->UI.AddSolutionLine("x");
    Child<QComboBox>(f, "ComboBox1")->addItem(QStringLiteral("лишний"));
    script.Then([&](QWidget*) { Child<QFileDialog>(f, "OpenDialog1")->reject(); });
    Child<QAction>(f, "OpenF")->trigger();
    QVERIFY(script.Finished());
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->count(), 2);
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->currentText(), QString());
    QCOMPARE(Child<TLineView>(f, "RichEdit2")->LineCount(), std::size_t(0));
    QCOMPARE(Child<QLabel>(f, "Label1")->text(), QStringLiteral("Цель: "));
    // A widget has keyboard focus only in an active window, so the focus is required only if the
    // platform made this window active.
    QVERIFY(Child<TTextPane>(f, "RichEdit1")->hasFocus() || !f->isActiveWindow());
}

void MainWindowTest::wholeConsultationThroughTheWindows() {
    Shell s;
    TShellWindows& ui = s.shell->UI;
    TForm1* f = ui.Form1;
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    s.CopyExample(QStringLiteral("diagnosis.lvd"));
    // The files shown beside the questions must lie in the base's folder before the consultation
    // starts.
    for (const char* comment : {"kashel.txt", "gorlo.bmp", "kartina.avi", "vozrast.htm", "ves.gif"})
        s.CopyExample(QString::fromLatin1(comment));
    f->OpenChosenFile(Cp(s.CopyExample(QStringLiteral("diagnosis.klb"))));
    Child<QComboBox>(f, "ComboBox1")->setCurrentIndex(0);
    QCOMPARE(Child<QLabel>(f, "Label1")->text(), QStringLiteral("Цель: диагноз"));
    Child<QAction>(f, "N6")->trigger();  // the trace beside the main window shows the lines as they come
    QVERIFY(ui.Form2->isVisible());

    ModalScript script;
    // Collects the subject of each question in the order asked: the temperature is at 0, the cough
    // at 1, the throat at 2.
    QStringList asked;
    bool repainted = false;
    // Makes a step that answers a question with the given row. The row is captured by value
    // because the parameter is gone when the step runs; the other captures are locals of the test,
    // which outlive the search.
    auto answer = [&](int row) {
        return [&, row](QWidget* w) {
            QCOMPARE(w, static_cast<QWidget*>(ui.Form4));
            asked << Child<QLabel>(ui.Form4, "Label1")->text();
            ChooseRow(Child<QListWidget>(ui.Form4, "ListBox1"), row);
            Child<QPushButton>(ui.Form4, "Button1")->click();
        };
    };
    script.Then([&](QWidget* w) {
        // Inside the search, on its own stack: the windows repaint and render as usual.
        QCOMPARE(w, static_cast<QWidget*>(ui.Form4));
        QCOMPARE(ui.Form4->windowTitle(), QStringLiteral("ВЫБОР ЗНАЧЕНИЯ"));
        QCOMPARE(Child<QLabel>(ui.Form4, "Label3")->text(), QStringLiteral("Какая у Вас температура тела?"));
        // repaint() paints at once, while update() would wait for the event loop, so the painting
        // truly happens inside the running search.
        f->repaint();
        ui.Form2->repaint();
        const QImage shot = ui.Form4->grab().toImage();
        // grab() renders in device pixels: on a screen with a ratio of 2 the image is twice the
        // dialog's size in each direction.
        QCOMPARE(shot.size(), ui.Form4->size() * shot.devicePixelRatio());
        QVERIFY(Lines(Child<TLineView>(ui.Form2, "RichEdit1")).contains(QStringLiteral("ЦЕЛЬ >> диагноз")));
        repainted = true;
        // Only now is the question answered, with its third row; the step is made and called on
        // the spot with the same window.
        answer(2)(w);
    });
    script.Then(answer(0));  // кашель: да
    // The third window asks for a number instead of a row. The text is selected first, so that
    // typing replaces what the field holds and does not add to it.
    script.Then([&](QWidget* w) {
        QCOMPARE(w, static_cast<QWidget*>(ui.Form7));
        QCOMPARE(Child<QLabel>(ui.Form7, "Label1")->text(), QStringLiteral("орви"));
        Child<QLineEdit>(ui.Form7, "Edit1")->selectAll();
        Type(Child<QLineEdit>(ui.Form7, "Edit1"), QStringLiteral("90"));
        Child<QPushButton>(ui.Form7, "Button1")->click();
    });
    TMessageBox::AnswerNext(1);  // the conclusion "ms"
    // The whole consultation runs within this click, through three dialogs and one message box;
    // the checks after it see the finished result.
    Child<QToolButton>(f, "SpeedButton3")->click();
    QVERIFY(script.Finished());
    QVERIFY(repainted);
    // value() gives an empty string when fewer questions were asked, so the test fails with a
    // message and does not stop on a bad index.
    QCOMPARE(asked.value(1), QStringLiteral("пациент, кашель"));
    QCOMPARE(TMessageBox::History(), QStringList{"message: при гриппе нужен постельный режим"});
    QStringList lines = Lines(Child<TLineView>(f, "RichEdit2"));
    QVERIFY2(lines.contains(QStringLiteral("диагноз = грипп с уверенностью 90 %")), qPrintable(lines.join('\n')));
    QVERIFY(lines.contains(QStringLiteral("(Правило 1)")));

    script.Then([&](QWidget* w) {
        // The example's picture of a throat is on view beside the question.
        QVERIFY(ui.Form6->isVisible() && Child<QLabel>(ui.Form6, "Image1")->isVisible());
        answer(1)(w);  // горло: нет
    });
    // Continues the consultation that the first search began. The throat is the next question
    // recorded, so the temperature and the cough are not asked again.
    Child<QAction>(f, "LogOutputAgain")->trigger();
    QVERIFY(script.Finished());
    QCOMPARE(asked.value(2), QStringLiteral("пациент, горло"));
    // The history is not cleared between the searches, so one entry means that the message was not
    // shown a second time.
    QCOMPARE(TMessageBox::History(), QStringList{"message: при гриппе нужен постельный режим"});
    lines = Lines(Child<TLineView>(f, "RichEdit2"));
    // Each search writes its heading once. Two of them show that the second search added to the
    // first one's lines, here and in the trace, and did not replace them.
    QCOMPARE(lines.count(QStringLiteral("ЦЕЛЬ >> диагноз")), 2);
    const QStringList trace = Lines(Child<TLineView>(ui.Form2, "RichEdit1"));
    QCOMPARE(trace.count(QStringLiteral("ЦЕЛЬ >> диагноз")), 2);
    QVERIFY(trace.contains(QStringLiteral("Правило 1 ДОКАЗАНО")));
    QCOMPARE(script.Unexpected, 0);
    std::string facts;
    // The answer must have reached the fact file beside the base, not only the memory.
    QVERIFY(common::ReadFileBytes(Cp(s.Path(QStringLiteral("diagnosis.dtb"))), facts));
    QVERIFY(ToQt(facts).contains(QStringLiteral("горло:(нет) 100")));
}

void MainWindowTest::clearingTheFactBase() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    f->OpenChosenFile(Cp(s.Write(QStringLiteral("one.klb"), kOneGoal)));
    Child<QAction>(f, "LogOutput")->trigger();
    QVERIFY(Child<TLineView>(f, "RichEdit2")->LineCount() > 0);
    const std::string dtb = Cp(s.Path(QStringLiteral("one.dtb")));
    std::string before;
    QVERIFY(common::ReadFileBytes(dtb, before));
    // Makes sure there is something to clear; otherwise the check after the clearing would prove
    // nothing.
    QVERIFY(ToQt(before).contains(QStringLiteral("г:(y)")));
    // The first round uses the menu and the second the tool button, so both commands are covered
    // as well.
    for (int round = 0; round < 2; ++round) {  // also on an empty fact base
        if (round == 0)
            Child<QAction>(f, "DelFact")->trigger();
        else
            Child<QToolButton>(f, "SpeedButton9")->click();
        QCOMPARE(Child<TLineView>(f, "RichEdit2")->LineCount(), std::size_t(0));
        std::string after;
        QVERIFY(common::ReadFileBytes(dtb, after));
        // The file must hold exactly what the fact base in memory would write, so the two cannot
        // drift apart after a clearing.
        QCOMPARE(after, s.shell->State.FactBase.FactsText());
        QVERIFY(!ToQt(after).contains(QStringLiteral("г:(y)")));
    }
    // The place reached in the rules is also reset, so the next search starts from the beginning.
    QCOMPARE(s.shell->State.FactBase.Context->RuleIndex, 0);
}

void MainWindowTest::traceWindowClearsAndPrintsToPdf() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    TForm2* t = s.shell->UI.Form2;
    QCOMPARE(t->windowTitle(), QStringLiteral("Трассировка"));
    QCOMPARE(t->size(), QSize(799, 579));
    QCOMPARE(Child<TLineView>(t, "RichEdit1")->geometry(), QRect(20, 20, 739, 464));
    f->OpenChosenFile(Cp(s.Write(QStringLiteral("one.klb"), kOneGoal)));
    // The search runs before the trace window is first shown, so the lines found there prove that
    // it collects them while hidden.
    Child<QToolButton>(f, "SpeedButton3")->click();
    Child<QToolButton>(f, "SpeedButton5")->click();
    QVERIFY(t->isVisible());
    const QStringList lines = Lines(Child<TLineView>(t, "RichEdit1"));
    // A trace begins with a rule of 95 equals signs, and the goal's heading follows it.
    QCOMPARE(lines.value(0), QString(95, QLatin1Char('=')));
    QCOMPARE(lines.value(1), QStringLiteral("ЦЕЛЬ >> г"));
    QTest::keyClick(t, Qt::Key_Escape);
    QVERIFY(!t->isVisible());
    Child<QAction>(f, "N6")->trigger();
    QCOMPARE(Lines(Child<TLineView>(t, "RichEdit1")), lines);  // kept while hidden

    // With no printer installed, "Печать" offers a PDF file, titled as the document.
    const QString pdf = s.Path(QStringLiteral("trace.pdf"));
    // "Печать" blocks in the file dialog, so the step that names the file is queued before the
    // button is clicked.
    ModalScript script;
    script.Then([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        QVERIFY(d);
        QVERIFY(d->windowTitle().contains(QStringLiteral("Трассировка")));
        AcceptFile(d, pdf);
    });
    Child<QPushButton>(t, "Button2")->click();
    QVERIFY(script.Finished());
    // Checked for the title inside the file, since a file that merely exists could be of any kind.
    QVERIFY2(IsPdfTitled(pdf, QStringLiteral("Трассировка")), "a PDF carrying the document title");

    // Clearing is tried after the printing, as the first PDF needs the lines; the empty trace then
    // serves the second one.
    Child<QPushButton>(t, "Button3")->click();
    QCOMPARE(Child<TLineView>(t, "RichEdit1")->LineCount(), std::size_t(0));
    // An empty trace prints an empty document under the same title.
    const QString empty = s.Path(QStringLiteral("empty.pdf"));
    script.Then([&](QWidget* w) {
        AcceptFile(qobject_cast<QFileDialog*>(w), empty);
    });
    Child<QPushButton>(t, "Button2")->click();
    QVERIFY(script.Finished());
    QVERIFY(QFile::exists(empty));
    Child<QPushButton>(t, "Button1")->click();
    QVERIFY(!t->isVisible());
}

void MainWindowTest::helpAndAboutShowTheirWindows() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    THelpWindow* help = s.shell->UI.Help;
    // The menu item and the tool button must lead to the same window. It is hidden before each, so
    // that the second command has to bring it up itself.
    for (const std::function<void()>& command :
         {std::function<void()>([f] { Child<QAction>(f, "N7")->trigger(); }),
          std::function<void()>([f] { Child<QToolButton>(f, "SpeedButton6")->click(); })}) {
        help->hide();
        command();
        // Not modal, so the user can read the help while working in the main window, and the
        // command returns at once.
        QVERIFY(help->isVisible() && !help->isModal());
        QVERIFY(Child<QTextBrowser>(help, "HelpBrowser")
                    ->toPlainText()
                    .contains(QStringLiteral("Формат файла базы знаний")));
    }
    QCOMPARE(TMessageBox::History(), QStringList());
    Child<QAction>(f, "N9")->trigger();
    TForm11* about = s.shell->UI.Form11;
    // The about box is shown the same way, without blocking, so no script step is needed for it.
    QVERIFY(about->isVisible() && !about->isModal());
    QCOMPARE(about->windowTitle(), QStringLiteral("О программе"));
    QCOMPARE(about->size(), QSize(538, 304));
    QCOMPARE(Shown(Child<QPushButton>(about, "OKButton")->text()), QStringLiteral("Отмена"));
    Child<QPushButton>(about, "OKButton")->click();
    QVERIFY(!about->isVisible());
}

void MainWindowTest::threeExitsCloseTheWindow() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    const std::function<void()> exits[] = {[f] { Child<QAction>(f, "N5")->trigger(); },
                                           [f] { Child<QAction>(f, "N10")->trigger(); },
                                           [f] { Child<QToolButton>(f, "SpeedButton7")->click(); }};
    // The window is shown again in each round: closing only hides it, and the same object must be
    // usable afterwards.
    for (const auto& exit : exits) {
        f->show();
        QVERIFY(f->isVisible());
        exit();
        QVERIFY(!f->isVisible());
    }
}

void MainWindowTest::longSearchShowsItWorksAndStops() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    f->show();
    // Tens of millions of proofs: far longer than the busy delay on any machine; the stop ends it.
    f->OpenChosenFile(Cp(s.Write(QStringLiteral("long.klb"), Branching(26))));
    // Raised so far that the step budget does not end the search before the stop button does; this
    // test is about the button.
    s.shell->Engine.MaxInferenceSteps = 100000000;
    // Set only when the busy signs are seen together, and checked after the search, because the
    // timer's callback runs in the middle of it.
    bool sawBusy = false;
    QTimer watcher;
    watcher.setInterval(5);
    // Runs from the search's own turns of the event loop: the stop button is usable there.
    connect(&watcher, &QTimer::timeout, [&] {
        // The button appears only after the busy delay, so earlier ticks do nothing and wait for
        // the next one.
        if (!Child<QPushButton>(f, "StopButton")->isVisible()) return;
        // overrideCursor() is null when no override is set, hence the test before its shape is
        // read.
        sawBusy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor &&
                  !f->menuBar()->isEnabled() && !s.shell->UI.Form5->isEnabled() &&
                  Child<QLabel>(f, "StatusLine")->text().contains(QStringLiteral("шагов")) &&
                  Child<QLabel>(f, "StatusLine")->text().contains(QStringLiteral("вложенных правил"));
        // Stopped before the click, so that a later tick cannot look at the window or click again
        // while the search is winding down.
        watcher.stop();
        // A true mouse click, which a disabled button would ignore: the button must be usable
        // although the menu is not.
        QTest::mouseClick(Child<QPushButton>(f, "StopButton"), Qt::LeftButton);
    });
    watcher.start();
    // Does not return until the search has ended, here by the click from the timer.
    Child<QAction>(f, "LogOutput")->trigger();
    QVERIFY2(sawBusy, "busy cursor, status line and disabled menu while the search runs");
    QVERIFY(Lines(Child<TLineView>(f, "RichEdit2")).contains(QStringLiteral("Логический вывод прерван пользователем")));
    // The busy signs must be undone after a stop too: no status bar, no override cursor left, menu
    // and Form5 enabled again.
    QVERIFY(!f->statusBar()->isVisible());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(f->menuBar()->isEnabled() && s.shell->UI.Form5->isEnabled());
    QCOMPARE(TMessageBox::History(), QStringList());
}

void MainWindowTest::stepBudgetIsSetInTheSearchSettings() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    f->OpenChosenFile(Cp(s.Write(QStringLiteral("long.klb"), Branching(12))));
    // The budget set in the dialog stops the search; "по размеру базы знаний" gives it back.
    for (const int budget : {2000, 0}) {
        ModalScript script;
        script.Then([&](QWidget* w) {
            QCOMPARE(w->objectName(), QStringLiteral("SearchSettings"));
            // The dialog has no pointer of its own in the test, so it is recognised by its object
            // name and its field is found the same way.
            auto* steps = w->findChild<QSpinBox*>(QStringLiteral("MaxSteps"));
            QVERIFY(steps);
            steps->setValue(budget);
            static_cast<QDialog*>(w)->accept();
        });
        Child<QAction>(f, "SearchSettings")->trigger();
        QVERIFY(script.Finished());
        TMessageBox::AnswerNext(1);
        Child<QAction>(f, "LogOutput")->trigger();
        // The second round looks at the solution lines and not at the history, which still holds
        // the first round's message.
        if (budget) {
            QCOMPARE(TMessageBox::History().size(), 1);
            QVERIFY2(TMessageBox::History().value(0).contains(QStringLiteral("более 2000 шагов")),
                     qPrintable(TMessageBox::History().value(0)));
        } else {
            QVERIFY(
                Lines(Child<TLineView>(f, "RichEdit2")).contains(QStringLiteral("цель.г = x с уверенностью 100 %")));
        }
    }
}

void MainWindowTest::runTimeErrorIsShownAndTheProgramGoesOn() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    f->OpenChosenFile(Cp(s.Write(QStringLiteral("long.klb"), Branching(12))));
    // Set on the engine directly, without the settings dialog, so the test depends only on how a
    // failing search is handled.
    s.shell->Engine.MaxInferenceSteps = 2000;
    TMessageBox::AnswerNext(1);
    Child<QAction>(f, "LogOutput")->trigger();
    QCOMPARE(TMessageBox::History().size(), 1);
    QVERIFY2(TMessageBox::History().value(0).startsWith(QStringLiteral("error: Консультация прекращена")),
             qPrintable(TMessageBox::History().value(0)));
    // The same base is searched again with the default budget. Reaching the goal shows that the
    // broken-off search left nothing behind that hinders the next one.
    s.shell->Engine.MaxInferenceSteps = TEngine::DefaultMaxInferenceSteps;
    Child<QAction>(f, "LogOutput")->trigger();
    QVERIFY(Lines(Child<TLineView>(f, "RichEdit2")).contains(QStringLiteral("цель.г = x с уверенностью 100 %")));
}

void MainWindowTest::unreadableFileIsSaidAndChangesNothing() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    s.CopyExample(QStringLiteral("diagnosis.lvd"));
    f->OpenChosenFile(Cp(s.CopyExample(QStringLiteral("diagnosis.klb"))));
    QCOMPARE(TMessageBox::History(), QStringList{});
    const int goals = Child<QComboBox>(f, "ComboBox1")->count();
    // More than one goal is needed so that a list left alone can be told from one that was
    // emptied.
    QVERIFY(goals > 1);
    const QString folder = s.Path(QStringLiteral("folder.klb"));
    // A folder with a knowledge base's name exists but cannot be read as a file, which gives a
    // read error without changing any access rights.
    QVERIFY(QDir().mkpath(folder));
    TMessageBox::AnswerNext(1);
    f->OpenChosenFile(Cp(folder));
    QCOMPARE(TMessageBox::History().size(), 1);
    QCOMPARE(TMessageBox::History().value(0),
             QStringLiteral("warning: Не удалось прочитать файл %1: Это каталог").arg(folder));
    // The earlier base must stay in use: the failed read may not touch the goal list.
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->count(), goals);
}

// Gives the rows for the test of the same name. Cp1251 has neither the Chinese characters nor "ü"
// and "é", while the Cyrillic name fits it, so both sides of the conversion are covered.
void MainWindowTest::anyFileNameIsOpenedConsultedAndShown_data() {
    QTest::addColumn<QString>("base");
    QTest::newRow("chinese") << QStringLiteral("知识");
    QTest::newRow("latin with a space") << QStringLiteral("ü é");
    QTest::newRow("cyrillic") << QStringLiteral("база");
}

// Names are the file system's: one cp1251 cannot hold is opened through the open command,
// consulted, gets its fact file, and is shown as it is in a message.
void MainWindowTest::anyFileNameIsOpenedConsultedAndShown() {
    QFETCH(QString, base);
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    const QString klb = s.Write(base + ".klb", kOneGoal);
    ModalScript script;
    // The name is given through the dialog, as a user would, so it passes along the whole way from
    // the file system to the loader.
    script.Then([&](QWidget*) { AcceptFile(Child<QFileDialog>(f, "OpenDialog1"), klb); });
    Child<QAction>(f, "OpenF")->trigger();
    QVERIFY(script.Finished());
    QCOMPARE(TMessageBox::History(), QStringList{});
    // The stored name is turned back and must equal the original; a character lost or replaced on
    // the way would show here.
    QCOMPARE(PathToQt(s.shell->State.KBFileName), klb);
    Child<QAction>(f, "LogOutput")->trigger();
    QVERIFY(Child<TLineView>(f, "RichEdit2")->LineCount() > 0);
    // Opened by its Unicode name, so a fact file written under a damaged name would not be found.
    QFile facts(s.Path(base + ".dtb"));
    QVERIFY(facts.open(QIODevice::ReadOnly));
    QVERIFY(ToQt(facts.readAll().toStdString()).contains(QStringLiteral("г:(y)")));

    const QString folder = s.Path(base + " каталог.klb");
    QVERIFY(QDir().mkpath(folder));
    TMessageBox::AnswerNext(1);
    // OpenNamedFile takes the QString itself. The folder keeps the row's base in its name, so the
    // warning must be able to show characters outside cp1251.
    f->OpenNamedFile(folder);
    QCOMPARE(TMessageBox::History(), QStringList{QStringLiteral("warning: Не удалось прочитать файл %1: Это каталог").arg(folder)});
}

// The widgets need the QApplication that this macro makes. It runs the slots in the order of their
// declaration.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
