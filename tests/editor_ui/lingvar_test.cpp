// SPDX-License-Identifier: GPL-3.0-or-later
// The linguistic variable list and the membership function editor: strokes drawn with simulated
// mouse moves, formed into one grade per scale point, on the scale the shell rebuilds from the
// saved file.
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include "UiTestSupport.h"
#include "common/numbers.h"
#include "editor/lingvar/LingvarList.h"
#include "editor/lingvar/MembershipEditor.h"
#include "editor/model/LingvFile.h"
#include "editor/model/Model.h"
#include "editor/model/Writer.h"
#ifdef HAVE_SHELL_MODEL
#include "common/locale.h"
#include "tests/support/RecordingUI.h"
#include "shell/model/ShellState.h"
#endif
#ifdef HAVE_SHELL_ENGINE
#include <functional>

#include "shell/engine/Engine.h"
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

    // Dots at the columns forming samples for n points, at the rows given, drawing on.
    void Dots(long long n, const std::vector<int>& rows) {
        Trigger(fuzzy(), "N1");
        for (std::size_t k = 0; k < rows.size(); ++k) Move(3 + static_cast<int>(k) * static_cast<int>(360 / n), rows[k]);
        Trigger(fuzzy(), "N2");
    }
#ifdef HAVE_SHELL_ENGINE
    // The knowledge base at klb, with the ".lvd" the editor saves beside it, loaded by the shell
    // and searched for a goal, the questions answered as given: the solution pane, then every
    // box shown.
    QStringList Consult(const std::string& klb, const char* goal, const std::function<void(vornik::RecordingUI&)>& answers) {
        st().KBFileName = klb;
        SaveLingv(st());
        vornik::RecordingUI ui;
        common::FixedClock clock{common::DateTime{}};
        vornik::ShellState shell{ui, clock};
        shell.KBFileName = klb;
        vornik::LoadKnowledgeFile(shell, klb);
        if (shell.HasLingvarSlots) vornik::LoadLingvar(shell);
        answers(ui);
        vornik::TEngine engine(shell);
        engine.ChooseGoal(Cp(goal));
        vornik::RunCommand(ui, [&] { engine.Solution_Search(); });
        QStringList out;
        for (const auto& l : ui.Solutions) out << U(l);
        for (const auto& b : ui.Boxes) out << U(b);
        return out;
    }
#endif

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

    void strokeIsFormedIntoOneGradePerPoint_data() {
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("grade");
        // The points Min + k * step, k = 0 .. N - 1; the ".lvd" file holds the first and the last.
        QTest::addColumn<QList<double>>("points");
        QTest::newRow("0..100 in 10: step 10, the last point 90") << "10" << "0" << "100" << 99 << 50
                                                                    << QList<double>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
        QTest::newRow("0..100 in 7: step 14") << "7" << "0" << "100" << 1 << 99
                                              << QList<double>{0, 14, 28, 42, 56, 70, 84};
        QTest::newRow("35..45 in 10: step 1") << "10" << "35" << "45" << 50 << 75
                                              << QList<double>{35, 36, 37, 38, 39, 40, 41, 42, 43, 44};
        QTest::newRow("0..10 in 3: the division truncates") << "3" << "0" << "10" << 99 << 50 << QList<double>{0, 3, 6};
        QTest::newRow("2.5 rounds to 2") << "2" << "0" << "2,5" << 99 << 50 << QList<double>{0, 1};
        QTest::newRow("3.5 rounds to 4") << "2" << "0" << "3,5" << 99 << 50 << QList<double>{0, 2};
        QTest::newRow("negative minimum") << "4" << "-10" << "10" << 99 << 50 << QList<double>{-10, -5, 0, 5};
        QTest::newRow("one point") << "1" << "5" << "6" << 99 << 50 << QList<double>{5};
        // The rounded range is below N: the real step (Max - Min) / N instead of 0.
        QTest::newRow("0..1 in 10: zero step, real step 0.1") << "10" << "0" << "1" << 150 << 24
                                                              << QList<double>{0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
        QTest::newRow("0.1..0.7 in 4: zero step, real step 0.15") << "4" << "0,1" << "0,7" << 99 << 50
                                                                   << QList<double>{0.1, 0.25, 0.4, 0.55};
        QList<double> many;
        for (int k = 0; k < 400; ++k) many << k * 0.0025;
        QTest::newRow("more points than columns, zero step") << "400" << "0" << "1" << 99 << 50 << many;
    }
    void strokeIsFormedIntoOneGradePerPoint() {
        QFETCH(QString, n);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(int, row);
        QFETCH(int, grade);
        QFETCH(QList<double>, points);
        NewVariable(QStringLiteral("Т"), QStringLiteral("высокая"));
        Scale(n, min, max);
        // The stroke's dots cover rows row - 1 .. row + 3; the first red row is what is sampled.
        Stroke(row);
        int first = -1;
        for (int y = 1; y < lingvar::PaintBox::Height && first < 0; ++y)
            if (paint()->IsRed(3, y)) first = y;
        QVERIFY(first > 0);
        Click(fuzzy(), "Button1");
        const TLingv& v = *st().CurrentLingv;
        const long long count = n.toLongLong();
        QCOMPARE(static_cast<long long>(v.Points.size()), count);
        for (int k = 0; k < points.size(); ++k)
            QVERIFY2(std::abs(v.Points[static_cast<std::size_t>(k)] - points[k]) < 1e-12,
                     qPrintable(QStringLiteral("point %1 is %2, not %3").arg(k).arg(v.Points[static_cast<std::size_t>(k)]).arg(points[k])));
        // Exactly the points a reader rebuilds from the first and the last.
        QCOMPARE(v.Points, ScalePoints(v.Points.front(), v.Points.back(), count));
        const auto& g = st().CurrentTerm->Grades;
        QCOMPARE(static_cast<long long>(g.size()), count);
        const double expected = static_cast<double>(common::RoundHalfEven((198.0 - first) * 100 / 198));
        QCOMPARE(g.front(), expected);
        if (count <= 360) QCOMPARE(g.back(), expected);  // the stroke spans every sampled column
        QVERIFY(std::abs(expected - grade) <= 2);
        QCOMPARE(Child<QListWidget>(fuzzy(), "ListBox1")->count(), static_cast<int>(count));
        // Forming again replaces the grades instead of adding to them, and so does forming
        // from the boxes as "Редактировать" fills them from this scale.
        Click(fuzzy(), "Button1");
        QCOMPARE(static_cast<long long>(st().CurrentTerm->Grades.size()), count);
        const std::vector<double> formed = v.Points;
        Click(list(), "Button2");
        Click(fuzzy(), "Button1");
        QCOMPARE(v.Points, formed);
        QCOMPARE(static_cast<long long>(st().CurrentTerm->Grades.size()), count);
        // The file holds the first and the last point and their count.
        const common::Locale loc;
        const std::vector<std::string> lines = common::DecodeTextLines(LingvText(st()), "v.lvd");
        QCOMPARE(lines.at(2), common::FloatToStr(formed.front(), loc));
        QCOMPARE(lines.at(3), common::FloatToStr(formed.back(), loc));
        QCOMPARE(lines.at(4), n.toStdString());
#ifdef HAVE_SHELL_MODEL
        // The shell rebuilds exactly these points from the saved file.
        QTemporaryDir dir;
        const std::string klb = dir.filePath("v.klb").toStdString();
        SaveBase(st(), klb);
        vornik::RecordingUI shellUI;
        common::FixedClock clock{common::DateTime{}};
        vornik::ShellState shell{shellUI, clock};
        shell.KBFileName = klb;
        vornik::LoadLingvar(shell);
        QCOMPARE(shell.KnowledgeBase.Lingvars.Count(), 1);
        QCOMPARE(shell.KnowledgeBase.Lingvars[0]->Points, v.Points);
        QCOMPARE(static_cast<long long>(shell.KnowledgeBase.Lingvars[0]->Terms.at(0).Grades.size()), count);
#endif
    }

    // The shell grades a typed value by the nearest point (a tie goes up) of the scale the
    // editor formed; each typed value lies where the evenly spaced scale from Min to Max would
    // have a different nearest point.
    void typedValueIsGradedAtItsNearestFormedPoint_data() {
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("point");
        QTest::newRow("35..45 in 10, 41: the point 41") << "10" << "35" << "45" << "41" << 6;
        QTest::newRow("35..45 in 10, 43.6: nearer the last point 44") << "10" << "35" << "45" << "43,6" << 9;
        QTest::newRow("0..100 in 7, 90: above the last point 84") << "7" << "0" << "100" << "90" << 6;
        QTest::newRow("0..100 in 7, 77: a tie of 70 and 84") << "7" << "0" << "100" << "77" << 6;
        QTest::newRow("0..100 in 10, 5: a tie of 0 and 10") << "10" << "0" << "100" << "5" << 1;
        QTest::newRow("0..1 in 10, 0.86: nearer 0.9") << "10" << "0" << "1" << "0,86" << 9;
    }
    void typedValueIsGradedAtItsNearestFormedPoint() {
#ifdef HAVE_SHELL_ENGINE
        QFETCH(QString, n);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(QString, typed);
        QFETCH(int, point);
        NewVariable(QStringLiteral("Т"), QStringLiteral("высокая"));
        Scale(n, min, max);
        std::vector<int> rows;
        for (int k = 0; k < n.toInt(); ++k) rows.push_back(20 + 15 * k);  // a grade of its own per point
        Dots(n.toLongLong(), rows);
        Click(fuzzy(), "Button1");
        const std::vector<double> g = st().CurrentTerm->Grades;
        QCOMPARE(static_cast<int>(g.size()), n.toInt());
        QVERIFY(std::adjacent_find(g.begin(), g.end()) == g.end());
        QTemporaryDir dir;
        const std::string klb = dir.filePath("t.klb").toStdString();
        common::WriteFileSafely(klb, Cp("Frame=Цель\r\n  Parent:\r\n  Итог: (да)\r\nEndF\r\n"
                                        "Frame=П\r\n  Parent:\r\n  Т(лп): (высокая; низкая)\r\nEndF\r\n"
                                        "Rule 1\r\n  =(П.Т; высокая)\r\nDo\r\n  =(Итог; да) 100\r\nEndR\r\n"));
        const QStringList out = Consult(klb, "итог", [&](vornik::RecordingUI& ui) { ui.AnswerTyped(Cp(typed.toUtf8().constData())); });
        const QString expected = QStringLiteral("итог = да с уверенностью %1 %").arg(g[static_cast<std::size_t>(point)]);
        QVERIFY2(out.contains(expected), qPrintable(expected + " not among: " + out.join(" | ")));
#else
        QSKIP("the shell's engine is not part of this build");
#endif
    }

    // The example's temperature drawn over 35..45 in ten points: a typed 41 is the point 41,
    // graded 95, and the first rule gives "грипп" with 95 * 90 / 100 = 85.5, which is 86.
    void exampleTemperatureFormedInTheEditorGradesTheShellsAnswer() {
#ifdef HAVE_SHELL_ENGINE
        QTemporaryDir dir;
        const QString klb = dir.filePath("diagnosis.klb");
        QVERIFY(QFile::copy(QStringLiteral(VORNIK_SOURCE_DIR "/examples/diagnosis.klb"), klb));
        NewVariable(QStringLiteral("температура"), QStringLiteral("высокая"));
        Scale("10", "35", "45");
        Dots(10, {196, 190, 180, 160, 130, 70, 11, 3, 3, 3});
        Click(fuzzy(), "Button1");
        const std::vector<double> g = st().CurrentTerm->Grades;
        QCOMPARE(g.at(6), 95.0);
        QCOMPARE(st().CurrentLingv->Points.at(6), 41.0);
        const QStringList out = Consult(klb.toStdString(), "диагноз", [](vornik::RecordingUI& ui) {
            ui.AnswerTyped("41");  // Температура
            ui.AnswerChoice(0);    // Кашель: да
            ui.AllValuesAnswers.push_back({true, "90"});  // the template ОРВИ confirmed
        });
        QVERIFY2(out.contains(QStringLiteral("диагноз = грипп с уверенностью 86 %")), qPrintable(out.join(" | ")));
        const QByteArray lvd = FileBytes(dir.filePath("diagnosis.lvd"));
        QVERIFY2(lvd.startsWith(QByteArray::fromStdString(Cp("1\r\nтемпература\r\n35\r\n44\r\n10\r\n1\r\nвысокая\r\n"))),
                 lvd.constData());
#else
        QSKIP("the shell's engine is not part of this build");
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

    // A variable read from a file keeps the evenly spaced scale its lines give: a term formed
    // from the boxes as "Редактировать" fills them is graded on those points, and the file is
    // written back with the same ends.
    void aVariableReadFromAFileKeepsItsScale() {
        auto v = std::make_shared<TLingv>();
        v->Name = Cp("температура");
        v->Points = ScalePoints(35, 45, 10);
        for (const char* name : {"нормальная", "высокая"}) {
            auto term = std::make_shared<tvalue>();
            term->Name = Cp(name);
            term->Grades = std::vector<double>(10, 50);
            v->Terms.push_back(term);
        }
        st().Lingvars = {v};
        const std::vector<double> read = v->Points;
        Trigger(w->F.Form1, "N12");
        ClickLine(list(), "ListBox1", 0);
        ClickLine(list(), "ListBox2", 1);
        Click(list(), "Button2");
        QCOMPARE(Child<QLineEdit>(fuzzy(), "Edit4")->text(), QStringLiteral("10"));
        QCOMPARE(Child<QLineEdit>(fuzzy(), "Edit2")->text(), QStringLiteral("35"));
        QCOMPARE(Child<QLineEdit>(fuzzy(), "Edit3")->text(), QStringLiteral("45"));
        Stroke(1);
        Click(fuzzy(), "Button1");
        QVERIFY2(boxes->Shown.isEmpty(), qPrintable(boxes->Shown.join('|')));
        QCOMPARE(v->Points, read);
        QCOMPARE(st().CurrentTerm, v->Terms[1]);
        QCOMPARE(v->Terms[1]->Grades, std::vector<double>(10, 99));
        const std::vector<std::string> lines = common::DecodeTextLines(LingvText(st()), "v.lvd");
        QCOMPARE(lines.at(2), std::string("35"));
        QCOMPARE(lines.at(3), std::string("45"));
        QCOMPARE(lines.at(4), std::string("10"));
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
