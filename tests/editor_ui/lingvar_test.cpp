// The linguistic variable list and the membership function editor: strokes drawn with simulated
// mouse moves, formed into one grade per scale point, on the scale the shell rebuilds from the
// saved file.
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include "UiTestSupport.h"
#include "common/numbers.h"
#include "editor/lingvar/TForm5.h"
#include "editor/lingvar/TFuzzy.h"
#include "editor/model/LingvFile.h"
#include "editor/model/Model.h"
#include "editor/model/Writer.h"
#ifdef HAVE_SHELL_MODEL
#include "common/locale.h"
#include "shell/model/RecordingUI.h"
#include "shell/model/ShellState.h"
#endif

using namespace brenmar;
using namespace brenmar::uitest;

namespace {

// A variable as it would be after forming: three scale points from 0 to 10, and in each term three
// grades, one per point. A change to the number of points needs the same change in Grades.
Ref<TLingv> Variable(const char* name, std::vector<const char*> terms) {
    auto v = std::make_shared<TLingv>();
    v->Name = Cp(name);
    v->Points = ScalePoints(0, 10, 3);
    for (const char* t : terms) {
        auto term = std::make_shared<tvalue>();
        term->Name = Cp(t);
        term->Grades = {0, 50, 100};
        v->Terms.push_back(term);
    }
    return v;
}

}  // namespace

// Drives the list window (Form5) and the membership editor together. Most tests name a variable
// and a term, fill in the scale, draw a stroke and press Button1, which samples the picture into
// the current term's grades; the results are read from State and from the list of grades.
class LingvarTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ui::EditorWindows> w;
    std::unique_ptr<BoxRecorder> boxes;
    EditorState& st() { return w->State; }
    QWidget* list() { return w->F.Form5; }
    QWidget* fuzzy() { return w->F.Fuzzy; }
    // The drawing surface. Tests send it mouse events and ask it with IsRed whether a spot is
    // drawn on.
    lingvar::PaintBox* paint() { return Child<lingvar::PaintBox>(fuzzy(), "PaintBox1"); }

    void Move(int x, int y) {
        // No button is held in this event: drawing is a mode switched on by the menu, not a drag.
        // sendEvent delivers at once, so the event may live on the stack and its effect is there
        // when Move returns.
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), paint()->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(paint(), &e);
    }
    // A stroke across the whole drawing at one height, with drawing switched on by the menu.
    void Stroke(int y, int fromX = 0, int toX = lingvar::PaintBox::Width) {
        Trigger(fuzzy(), "N1");
        // One move per column, so the stroke has no gaps. toX itself is not visited: a stroke from
        // 0 to 100 ends at column 99.
        for (int x = fromX; x < toX; ++x) Move(x, y);
        Trigger(fuzzy(), "N2");
    }
    // The boxes are not in reading order: Edit4 is the number of points, Edit2 the minimum, Edit3
    // the maximum. They are passed as text, so that tests can also enter things that are not
    // numbers.
    void Scale(const QString& n, const QString& min, const QString& max) {
        Type(fuzzy(), "Edit4", n);
        Type(fuzzy(), "Edit2", min);
        Type(fuzzy(), "Edit3", max);
    }
    // A new variable from the list window, named, with its first term named.
    void NewVariable(const QString& name, const QString& term) {
        Trigger(w->F.Form1, "N12");
        Click(list(), "Button3");
        Type(fuzzy(), "NameFV", name);
        Type(fuzzy(), "Edit1", term);
    }

private slots:
    void init() {
        boxes = std::make_unique<BoxRecorder>();
        // The locale is given explicitly, the default one, and the expected values of the stroke
        // test are parsed with the same; "0,1" must mean the same number to both.
        w = std::make_unique<ui::EditorWindows>(common::Locale{});
        w->F.Form1->show();
    }
    void cleanup() {
        w.reset();
        boxes.reset();
    }

    // Checks which variable and term the editor opens on, first with nothing selected in the list
    // and then with a selection, and how the arrows step through the terms.
    void listEditsTheSelectedVariableOrTheLastRead() {
        st().Lingvars = {Variable("A", {"низкий", "средний", "высокий"}), Variable("B", {"мало"})};
        // Sets the state that reading a base would leave, with B as the variable read last.
        st().CurrentLingv = st().Lingvars[1];
        st().CurrentTerm = st().Lingvars[1]->Terms[0];
        Trigger(w->F.Form1, "N12");
        QCOMPARE(Lines(list(), "ListBox1"), QStringList({"A", "B"}));
        Click(list(), "Button2");  // nothing selected: the variable read last
        QCOMPARE(Child<QLineEdit>(fuzzy(), "NameFV")->text(), QStringLiteral("B"));
        ClickLine(list(), "ListBox1", 0);
        QCOMPARE(Lines(list(), "ListBox2"), QStringList({"низкий", "средний", "высокий"}));
        ClickLine(list(), "ListBox2", 2);
        // The list window shows the scale of the selected variable: first point, last point,
        // number of points.
        QCOMPARE(Child<QLineEdit>(list(), "Edit1")->text(), QStringLiteral("0"));
        QCOMPARE(Child<QLineEdit>(list(), "Edit2")->text(), QStringLiteral("10"));
        QCOMPARE(Child<QLineEdit>(list(), "Edit3")->text(), QStringLiteral("3"));
        Click(list(), "Button2");
        // Compares the references: the editor works on the listed variable itself, not on a copy.
        QCOMPARE(st().CurrentLingv, st().Lingvars[0]);
        QCOMPARE(st().CurrentTermNumber, 3);
        QCOMPARE(Child<QLineEdit>(fuzzy(), "Edit1")->text(), QStringLiteral("высокий"));
        QCOMPARE(Child<QLabel>(fuzzy(), "Label9")->text(), QStringLiteral("3"));
        QCOMPARE(Lines(fuzzy(), "ListBox1"), QStringList({"0", "50", "100"}));
        // "<" and ">" at the ends change nothing.
        Click(fuzzy(), "Button6");
        QCOMPARE(st().CurrentTermNumber, 3);
        // Three presses from term 3: to 2, to 1, and the last one stays at 1.
        Click(fuzzy(), "Button5");
        Click(fuzzy(), "Button5");
        Click(fuzzy(), "Button5");
        QCOMPARE(st().CurrentTermNumber, 1);
        QCOMPARE(Child<QLineEdit>(fuzzy(), "Edit1")->text(), QStringLiteral("низкий"));
    }

    // A new variable joins the list as soon as the button is pressed, before it has a name, and
    // neither of the two replaces the other. Each starts with one term.
    void newTwiceListsTwoNamelessVariables() {
        Trigger(w->F.Form1, "N12");
        Click(list(), "Button3");
        Click(list(), "Button3");
        QVERIFY(st().Modified);
        // Hidden and opened again, so that the list is filled anew from the model.
        list()->hide();
        Trigger(w->F.Form1, "N12");
        QCOMPARE(Lines(list(), "ListBox1"), QStringList({"", ""}));
        QCOMPARE(st().CurrentTermNumber, 1);
        QCOMPARE(st().Lingvars[1]->Terms.size(), 1u);
    }

    // Each row gives the three scale boxes as typed, the height of the stroke, and the grade it
    // should come to, give or take 2. The rows cover a single point, more points than the drawing
    // has columns, and a decimal comma.
    void strokeIsFormedIntoOneGradePerPoint_data() {
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("grade");
        QTest::newRow("ten points over 0..100") << "10" << "0" << "100" << 99 << 50;
        QTest::newRow("seven points: the last is the maximum") << "7" << "0" << "100" << 1 << 99;
        QTest::newRow("0..1 in ten points, no two equal") << "10" << "0" << "1" << 150 << 24;
        QTest::newRow("one point") << "1" << "5" << "6" << 99 << 50;
        QTest::newRow("more points than columns") << "400" << "0" << "1" << 99 << 50;
        QTest::newRow("decimal ends") << "4" << "0,1" << "0,7" << 99 << 50;
    }
    void strokeIsFormedIntoOneGradePerPoint() {
        QFETCH(QString, n);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(int, row);
        QFETCH(int, grade);
        NewVariable(QStringLiteral("Т"), QStringLiteral("высокая"));
        Scale(n, min, max);
        // The stroke's dots cover rows row - 1 .. row + 3; the first red row is what is sampled.
        Stroke(row);
        int first = -1;
        // Looks down column 3, the first one sampled, from row 1. A stroke at 99 gives 98, because
        // its dots begin one row higher; a stroke at 1 gives 1, since row 0 is not looked at.
        for (int y = 1; y < lingvar::PaintBox::Height && first < 0; ++y)
            if (paint()->IsRed(3, y)) first = y;
        QVERIFY(first > 0);
        Click(fuzzy(), "Button1");
        const TLingv& v = *st().CurrentLingv;
        const long long count = n.toLongLong();
        const common::Locale loc;
        const double lo = common::StrToFloat(Cp(min.toUtf8().constData()), loc);
        const double hi = common::StrToFloat(Cp(max.toUtf8().constData()), loc);
        QCOMPARE(v.Points, ScalePoints(lo, hi, count));
        QCOMPARE(v.Points.front(), lo);
        // A single point sits at the minimum, so with "5" to "6" the scale is just 5.
        QCOMPARE(v.Points.back(), count > 1 ? hi : lo);
        const auto& g = st().CurrentTerm->Grades;
        QCOMPARE(static_cast<long long>(g.size()), count);
        // Row 198 is grade 0 and row 0 would be 100. For a first red row of 98: 100 * 100 / 198 =
        // 50.5, rounded to 51.
        const double expected = static_cast<double>(common::RoundHalfEven((198.0 - first) * 100 / 198));
        QCOMPARE(g.front(), expected);
        // Above 360 points the last grade is left unchecked, since not each point has a column of
        // its own.
        if (count <= 360) QCOMPARE(g.back(), expected);  // the stroke spans every sampled column
        // The table's grade is only approximate: the row names the stroke, and the first red row
        // lies one above it, which makes 51 out of the 50 listed.
        QVERIFY(std::abs(expected - grade) <= 2);
        QCOMPARE(Child<QListWidget>(fuzzy(), "ListBox1")->count(), static_cast<int>(count));
        // Forming again replaces the grades instead of adding to them.
        Click(fuzzy(), "Button1");
        QCOMPARE(static_cast<long long>(st().CurrentTerm->Grades.size()), count);
#ifdef HAVE_SHELL_MODEL
        // The shell rebuilds exactly these points from the saved file.
        QTemporaryDir dir;
        const std::string klb = dir.filePath("v.klb").toStdString();
        SaveBase(st(), klb);
        vornik::RecordingUI shellUI;
        // A fixed time, so the shell's state does not depend on when the test runs.
        common::FixedClock clock{common::DateTime{}};
        vornik::ShellState shell{shellUI, clock};
        shell.KBFileName = klb;
        vornik::LoadLingvar(shell);
        QCOMPARE(shell.KnowledgeBase.Lingvars.Count(), 1);
        // Compared exactly, without a tolerance: both programs have to arrive at the same doubles,
        // or the grades would belong to slightly different points.
        QCOMPARE(shell.KnowledgeBase.Lingvars[0]->Points, v.Points);
        QCOMPARE(static_cast<long long>(shell.KnowledgeBase.Lingvars[0]->Terms.at(0).Grades.size()), count);
#endif
    }

    void undrawnColumnsShowStarsAndStoreZero() {
        NewVariable(QStringLiteral("Т"), QStringLiteral("низкая"));
        Scale("10", "0", "100");
        // Ten points are sampled 36 columns apart; the fourth would be column 111, beyond the
        // stroke's end at 99.
        Stroke(50, 0, 100);  // covers the sampled columns 3, 39 and 75 only
        Click(fuzzy(), "Button1");
        const QStringList lines = Lines(fuzzy(), "ListBox1");
        QCOMPARE(lines.size(), 10);
        // Three points have a grade, the other seven show stars.
        QCOMPARE(lines.mid(3), QStringList(7, QStringLiteral("******")));
        const auto& g = st().CurrentTerm->Grades;
        // The stars exist only in the list. The model still holds one grade per point, with 0
        // where nothing was drawn.
        QCOMPARE(g.size(), 10u);
        QVERIFY(g[0] > 0);
        QCOMPARE(g[9], 0.0);
    }

    // Three bad scales in a row: a missing number of points, a minimum equal to the maximum, and a
    // text that is not a number. Each gives one box and leaves the variable without points.
    void errorsOfTheScaleBoxes() {
        NewVariable(QStringLiteral("Т"), QStringLiteral("a"));
        Scale("", "0", "1");
        Click(fuzzy(), "Button1");
        QVERIFY(boxes->Saw(QStringLiteral("error: Не все параметры введены")));
        Scale("10", "5", "5");
        Click(fuzzy(), "Button1");
        QVERIFY(boxes->Saw(QStringLiteral("error: Неверны параметры")));
        Scale("x", "0", "1");
        Click(fuzzy(), "Button1");
        QCOMPARE(boxes->Shown.size(), 3);
        QVERIFY(st().CurrentLingv->Points.empty());
        Type(fuzzy(), "Edit1", QString());
        Click(fuzzy(), "Button7");
        // The same text was already shown for the first scale, so only looking at the last box
        // proves that the nameless term was refused too.
        QCOMPARE(boxes->Shown.back(), QStringLiteral("error: Не все параметры введены"));
    }

    // The terms of a variable share one scale, so a different one is refused as long as a term has
    // grades. Forming the second term with the first term's five points is accepted.
    void aSecondTermKeepsTheScaleOfTheFirst() {
        NewVariable(QStringLiteral("Т"), QStringLiteral("низкая"));
        Scale("5", "0", "10");
        Stroke(20);
        Click(fuzzy(), "Button1");
        Click(fuzzy(), "Button7");  // a new term, then renamed
        Type(fuzzy(), "Edit1", QStringLiteral("высокая"));
        QCOMPARE(st().CurrentTermNumber, 2);
        // Renaming touched the new term only; the first keeps its name.
        QCOMPARE(U(st().CurrentLingv->Terms[0]->Name), QStringLiteral("низкая"));
        Scale("7", "0", "10");  // another scale while the first term has grades: refused
        Click(fuzzy(), "Button1");
        QVERIFY(boxes->Saw(QStringLiteral("error: Шкала переменной уже задана: 5 точек")));
        // The refusal comes before anything is stored: the second term still has no grades.
        QVERIFY(st().CurrentLingv->Terms[1]->Grades.empty());
        Scale("5", "0", "10");
        Click(fuzzy(), "Button1");
        QCOMPARE(st().CurrentLingv->Terms[1]->Grades.size(), 5u);
        // "Удалить все значения": one nameless term without grades; then any scale goes.
        Click(fuzzy(), "Button4");
        QCOMPARE(st().CurrentLingv->Terms.size(), 1u);
        QVERIFY(st().CurrentTerm->Name.empty());
        QCOMPARE(Child<QLabel>(fuzzy(), "Label9")->text(), QStringLiteral("1"));
        Scale("7", "0", "10");
        Click(fuzzy(), "Button1");
        QCOMPARE(st().CurrentLingv->Points.size(), 7u);
    }

    void clearingEmptiesPictureAndGradesAndThePictureIsShownFromGrades() {
        NewVariable(QStringLiteral("Т"), QStringLiteral("a"));
        Scale("10", "0", "100");
        Stroke(100);
        Trigger(fuzzy(), "N3");  // clears the picture only
        Click(fuzzy(), "Button1");
        // An empty picture can still be formed: the ten points are listed, each with stars.
        QCOMPARE(Lines(fuzzy(), "ListBox1"), QStringList(10, QStringLiteral("******")));
        Stroke(100);
        Click(fuzzy(), "Button1");
        // Copied, because Button3 below empties Grades and the last check still needs the number.
        const double g = st().CurrentTerm->Grades[0];
        // Opening the term again draws a dot per grade where forming reads it back.
        Click(w->F.Form5, "Button2");
        // The way back from grade to row. The stroke at 100 begins at row 99, which forms to 99 *
        // 100 / 198 = 50, and 198 - 198 * 50 / 100 is row 99 again.
        QVERIFY(paint()->IsRed(3, 198 - static_cast<int>(common::RoundHalfEven(198 * g / 100))));
        Click(fuzzy(), "Button3");
        QVERIFY(st().CurrentTerm->Grades.empty());
        QVERIFY(Lines(fuzzy(), "ListBox1").isEmpty());
        // Clearing the term wipes the drawing along with the grades, so the dot found a moment ago
        // is gone.
        QVERIFY(!paint()->IsRed(3, 198 - static_cast<int>(common::RoundHalfEven(198 * g / 100))));
    }
};

// The tests need a full widget application, which this macro creates before running the slots.
QTEST_MAIN(LingvarTest)
#include "lingvar_test.moc"
