// SPDX-License-Identifier: GPL-3.0-or-later
// The two explanation windows over a real consultation: "why" opened from inside an open
// modal question, and "how" after the search, with its print dialog.
#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "common/cp1251.h"
#include "shell/engine/Engine.h"
#include "tests/support/RecordingUI.h"
#include "shell/model/ShellState.h"
#include "shell/ui/HowWindow.h"
#include "shell/ui/WhyWindow.h"

using namespace vornik;

namespace {

// The engine works in code page 1251, so Cyrillic literals handed to it pass through here; what
// the windows show is compared as QString and needs no conversion.
std::string Cp(const char* utf8) { return common::Utf8ToCp1251Lossy(utf8); }

// Every value question is a real modal dialog; the test acts on it while it is open.
class DialogUI : public RecordingUI {
public:
    // Must be set before any search that asks something, since calling an empty std::function
    // throws.
    std::function<void(QDialog&)> WhileOpen;
    ValueAnswer AskValue(const ValueQuestion& q) override {
        ValueQuestions.push_back(q);
        QDialog dialog;
        dialog.setObjectName("Form4");
        // The timer fires only when exec starts its event loop, so the callback finds the dialog
        // already open. The captured reference stays valid because exec does not return before the
        // dialog closes.
        QTimer::singleShot(0, &dialog, [&] { WhileOpen(dialog); });
        const int result = dialog.exec();
        // Accepting answers with index 0, which is да, the first of the values offered for п.а;
        // closing the dialog in any other way cancels the question.
        return {result == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel, 0, {}};
    }
};

// The order of the members matters: state is built from ui and clock, and engine from state. They
// are destroyed in reverse, so the engine goes before the state it works on.
struct Consultation {
    common::FixedClock clock{common::DateTime{2024, 1, 2, 3, 4, 5}};
    DialogUI ui;
    ShellState state{ui, clock};
    std::unique_ptr<TEngine> engine;

    Consultation() {
        // Goal г needs п.б from rule 2, which asks п.а.
        const char* lines[] = {"Frame=Цель", "  Parent:", "  Г: ()", "EndF", "Frame=П", "  Parent:",
                               "  А [Есть ли кашель?]: (да; нет)", "  Б: ()", "EndF",
                               "Rule 1", "  =(П.Б; x) 50", "Do", "  =(Цель.Г; итог) 100", "EndR",
                               "Rule 2", "  EQ(П.А; да)", "Do", "  =(П.Б; x) 80", "EndR"};
        std::vector<std::string> kb;
        for (const char* l : lines) kb.push_back(Cp(l));
        LoadKnowledgeLines(state, "kb.klb", kb);
        // Created only after the knowledge is loaded, which is why it is a pointer and not a plain
        // member.
        engine = std::make_unique<TEngine>(state);
    }
    bool Search() {
        // With the answer да rule 2 gives п.б = x at 80. Rule 1 asks for at least 50, so it fires,
        // and its 100 is brought down to the condition's 80.
        return RunCommand(ui, [&] {
            engine->ChooseGoal(Cp("г"));
            engine->Solution_Search();
        });
    }
};

}  // namespace

class ExplainWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // The callback only collects what it sees, and the checks come after the search. A failing
    // QVERIFY inside it would by default return before accept and leave the question open.
    void WhyWindowShowsTheChainWhileTheQuestionStaysOpen() {
        Consultation c;
        QStringList shown;
        bool usableWhileModal = false, questionOpenAfterClose = false;
        c.ui.WhileOpen = [&](QDialog& dialog) {
            // A modal dialog blocks the other windows but not its own children, so without this
            // parent the click on the close button would not get through.
            TWhyWindow why(&dialog);  // parented to the question, as the value dialog's button makes it
            why.ShowWhy(*c.engine);
            auto* list = why.findChild<QListWidget*>("WhyList");
            // A missing list leaves shown empty, which the comparison below reports.
            for (int i = 0; list && i < list->count(); ++i) shown << list->item(i)->text();
            usableWhileModal = why.isVisible() && QApplication::activeModalWidget() == &dialog;
            QTest::mouseClick(why.findChild<QPushButton*>("WhyClose"), Qt::LeftButton);
            // Closing the explanation must leave the question untouched, still open and waiting
            // for its answer.
            questionOpenAfterClose = !why.isVisible() && dialog.isVisible();
            dialog.accept();
        };
        QVERIFY(c.Search());
        // The chain runs from the question up to the goal: п.а is needed by rule 2, which gives
        // п.б, which is needed by rule 1, which gives г.
        QCOMPARE(shown, (QStringList{
                            "Спрашивается значение п.а: «Есть ли кашель?»",
                            "Это нужно правилу 2 для условия 1: п.а = да",
                            "Правило 2 выводит значение п.б",
                            "Это нужно правилу 1 для условия 1: п.б = x (уверенность не ниже 50 %)",
                            "Правило 1 выводит значение цели консультации: г",
                        }));
        QVERIFY(usableWhileModal);
        QVERIFY(questionOpenAfterClose);
        QCOMPARE(c.ui.ValueQuestions.size(), std::size_t(1));
    }

    void HowWindowShowsEachSolutionAsATreeAndPrints() {
        Consultation c;
        c.ui.WhileOpen = [](QDialog& d) { d.accept(); };
        QVERIFY(c.Search());
        THowWindow how;
        how.ShowHow(*c.engine);
        QVERIFY(how.isVisible());
        auto* tree = how.findChild<QTreeWidget*>("HowTree");
        QVERIFY(tree);
        // One top item for each solution, the intermediate п.б and then the goal, which is why the
        // goal is taken at index 1.
        QCOMPARE(tree->topLevelItemCount(), 2);
        QTreeWidgetItem* goal = tree->topLevelItem(1);
        QCOMPARE(goal->text(0), QString("цель.г = итог с уверенностью 80 %"));
        QVERIFY(goal->isExpanded());
        // Rule, its condition, the arithmetic; the condition unfolds into the nested rule.
        QCOMPARE(goal->childCount(), 3);
        QTreeWidgetItem* condition = goal->child(1);
        QCOMPARE(condition->text(0), QString("Условие 1: п.б = x (уверенность не ниже 50 %) - выполнено с уверенностью 80 %"));
        QVERIFY(!condition->isExpanded());
        condition->setExpanded(true);
        QCOMPARE(condition->child(0)->text(0), QString("значение «x» (80 %) выведено правилом 2"));
        // Rule 2 has been proved under the first top item, so the tree points back to that line
        // instead of repeating the proof.
        QCOMPARE(condition->child(0)->child(0)->text(0),
                 QString("(доказательство правила 2 показано выше, в строке «п.б = x с уверенностью 80 %»)"));
        QVERIFY(how.DocumentText().contains("цель.г = итог с уверенностью 80 %\n  Установлено правилом 1\n"));

        // The context menu's entry point: one line's own proof, unfolded all the way.
        how.ShowHowOfLine(*c.engine, Cp("цель.г = итог с уверенностью 80 %"));
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* rule2 = tree->topLevelItem(0)->child(1)->child(0);
        QCOMPARE(rule2->text(0), QString("значение «x» (80 %) выведено правилом 2"));
        // With only this line shown there is no earlier proof to point to, so rule 2 is now
        // spelled out down to the user's answer.
        QCOMPARE(rule2->childCount(), 2);  // its condition and its arithmetic
        QCOMPARE(rule2->child(0)->child(0)->text(0),
                 QString("значение «да» - ответ пользователя на вопрос «Есть ли кашель?»"));

        // The shell's print helper; without a printer it offers a PDF file named by the title.
        if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("a printer is installed: printing would be real");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("how.pdf");
        QString printTitle;
        // Set before the click, which blocks in the file dialog; the callback runs in that
        // dialog's event loop. If no file dialog comes up, printTitle stays empty and the title
        // check fails.
        QTimer::singleShot(0, &how, [&] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                printTitle = d->windowTitle();
                if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) edit->setText(pdf);
                // accept is protected in QFileDialog but public in QDialog. As it is virtual, the
                // call through the base still reaches the file dialog's own version.
                static_cast<QDialog*>(d)->accept();
            }
        });
        QTest::mouseClick(how.findChild<QPushButton*>("HowPrint"), Qt::LeftButton);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY2(printTitle.contains("Как получено решение"), qPrintable(printTitle));
        QFile printed(pdf);
        QVERIFY2(printed.open(QIODevice::ReadOnly), qPrintable(pdf));
        QVERIFY(printed.readAll().startsWith("%PDF"));

        QTest::mouseClick(how.findChild<QPushButton*>("HowClose"), Qt::LeftButton);
        QVERIFY(!how.isVisible());
    }
};

QTEST_MAIN(ExplainWindowsTest)
#include "explain_windows_test.moc"
