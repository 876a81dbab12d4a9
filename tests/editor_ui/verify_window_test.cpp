// SPDX-License-Identifier: GPL-3.0-or-later
// The knowledge base check in the editor: F7 opens its window over what the editor would save,
// the table shows each finding, a double click opens its rule or frame, the graph is drawn.
#include <QComboBox>
#include <QFileDialog>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "UiTestSupport.h"
#include "editor/model/Model.h"
#include "editor/ui/BaseCheck.h"
#include "editor/ui/FrameEditor.h"
#include "editor/ui/RuleBrowser.h"

using namespace brenmar;
using namespace brenmar::uitest;

namespace {

// Rule 2 names a slot that is not there; the slot А of П names a comment file that is not there.
const char* kBase =
    "TITLE=Проверка\n"
    "Frame=Цель\n  Parent:\n  Диагноз: ()\nEndF\n"
    "Frame=П\n  Parent:\n  А [А?] {нет.txt}: ()\n  Б [Б?]: ()\nEndF\n"
    "Rule 1\n  EQ(П.А; x)\nDo\n  =(Диагноз; да) 100\nEndR\n"
    "Rule 2\n  EQ(П.Я; x)\nDo\n  =(Диагноз; нет) 100\nEndR\n"
    "Rule 3\n  EQ(П.Б; y)\nDo\n  =(Диагноз; может быть) 100\nEndR\n";

// The row of the first finding whose place is the text.
int RowOf(QTableWidget* t, const QString& place) {
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 2)->text() == place) return r;
    return -1;
}

void DoubleClickRow(QTableWidget* t, int row) {
    QTableWidgetItem* item = t->item(row, 4);
    t->scrollToItem(item);
    const QPoint p = t->visualItemRect(item).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, p);
}

}  // namespace

class VerifyWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ui::EditorWindows> w;
    std::unique_ptr<BoxRecorder> boxes;
    QTemporaryDir dir;
    EditorState& st() { return w->State; }
    ui::TVerifyWindow* window() { return w->F.VerifyWindow; }
    QTableWidget* table() { return Child<QTableWidget>(window(), "FindingsTable"); }

private slots:
    void init() {
        boxes = std::make_unique<BoxRecorder>();
        w = std::make_unique<ui::EditorWindows>();
        const QString path = dir.filePath(QStringLiteral("base.klb"));
        std::string text = Cp(kBase), crlf;
        for (const char c : text) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        common::WriteFileSafely(path.toStdString(), crlf);
        w->F.Form1->show();
        w->F.Form1->OpenFile(path);
        QVERIFY(boxes->Shown.isEmpty());
    }
    void cleanup() {
        w.reset();
        boxes.reset();
    }

    void f7OpensTheFindingsWithoutModality() {
        QApplication::setActiveWindow(w->F.Form1);
        QTest::keyClick(w->F.Form1, Qt::Key_F7);
        QTRY_VERIFY(window()->isVisible());
        QVERIFY(!window()->isModal());
        QCOMPARE(table()->rowCount(), 2);
        // By line of the text the next save writes (the writer puts an empty line before every
        // block): the comment file, then rule 2.
        QCOMPARE(table()->item(0, 0)->text(), QStringLiteral("предупреждение"));
        QCOMPARE(table()->item(0, 1)->text(), QStringLiteral("ссылка"));
        QCOMPARE(table()->item(0, 2)->text(), QStringLiteral("п.а"));
        QCOMPARE(table()->item(1, 0)->text(), QStringLiteral("ошибка"));
        QCOMPARE(table()->item(1, 2)->text(), QStringLiteral("правило 2"));
        QCOMPARE(table()->item(1, 3)->text(), QStringLiteral("22"));
        QVERIFY(table()->item(1, 4)->text().contains(QStringLiteral("нет слота я")));
        QVERIFY(!table()->item(1, 0)->icon().isNull());
        QCOMPARE(Child<QLabel>(window(), "SummaryLabel")->text(),
                 QStringLiteral("Проверено правил: 3, фреймов: 2. Ошибок: 1, предупреждений: 1, замечаний: 0"));
        // The main window is still usable while the check is open.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void doubleClickOpensTheRuleInTheRuleBrowser() {
        Trigger(w->F.Form1, "VerifyAction");
        const int row = RowOf(table(), QStringLiteral("правило 2"));
        QVERIFY(row >= 0);
        QVERIFY(!st().Modified);
        DoubleClickRow(table(), row);
        QTRY_VERIFY(w->F.Form6->isVisible());
        QCOMPARE(st().CurrentRuleNumber, 2);
        QCOMPARE(Child<QLineEdit>(w->F.Form6, "Edit1")->text(), QStringLiteral("2"));
        QCOMPARE(Lines(w->F.Form6, "TextListBox1").join("|"), QStringLiteral("П.Я = x, 100"));
        // The browser's edits are not marked one by one: the base counts as changed once it is
        // open, as from the menu, so that leaving asks to save them.
        QVERIFY(st().Modified);
        QVERIFY(w->F.Form1->windowTitle().endsWith(QChar('*')));
    }

    void doubleClickOpensTheFrameInTheFrameEditor() {
        Trigger(w->F.Form1, "VerifyAction");
        const int row = RowOf(table(), QStringLiteral("п.а"));
        QVERIFY(row >= 0);
        QString title;
        ModalScript script;
        script.Then([&](QWidget* d) {
            title = d->windowTitle();
            static_cast<QDialog*>(d)->reject();
        });
        DoubleClickRow(table(), row);
        QTRY_VERIFY(script.Done());
        QCOMPARE(title, QStringLiteral("Фрейм: П"));
        QCOMPARE(st().CurrentFrameIndex, 1);
        QVERIFY(st().Modified);
        QVERIFY(w->F.Form1->windowTitle().endsWith(QChar('*')));
    }

    // What is checked is the model as the next save would write it, not the file.
    void checksTheModelAsItWouldBeSaved() {
        st().Rules.erase(st().Rules.begin() + 1);  // the faulty rule 2 goes
        auto rule = std::make_shared<TRule>();
        auto c = std::make_shared<TIf>();
        c->SetRelation("EQ");
        c->Subject = Cp("П.Б");
        c->Value = Cp("y");
        auto d = std::make_shared<TIf>();
        d->SetRelation("=");
        d->Subject = Cp("Диагноз");
        d->Value = Cp("может быть");
        rule->Conditions.push_back(c);
        rule->Conclusions.push_back(d);
        st().Rules.push_back(rule);  // now rule 3, a repeat of rule 2 (the old rule 3)
        Trigger(w->F.Form1, "VerifyAction");
        const int row = RowOf(table(), QStringLiteral("правило 3"));
        QVERIFY(row >= 0);
        QCOMPARE(table()->item(row, 1)->text(), QStringLiteral("повторное правило"));
        QCOMPARE(RowOf(table(), QStringLiteral("правило 2")), -1);
        DoubleClickRow(table(), row);
        QTRY_VERIFY(w->F.Form6->isVisible());
        QCOMPARE(st().CurrentRuleNumber, 3);
    }

    void graphIsDrawnAndZoomed() {
        Trigger(w->F.Form1, "VerifyAction");
        Click(window(), "GraphButton");
        auto* view = Child<QGraphicsView>(window(), "GraphView");
        QVERIFY(view->isVisible());
        const QString svg = QString::fromUtf8(window()->GraphSvg());
        QVERIFY(svg.contains(QStringLiteral("правило 2")));
        QVERIFY(svg.contains(QStringLiteral("цель.диагноз")));
        const double before = view->transform().m11();
        Click(window(), "ZoomInButton");
        QVERIFY(view->transform().m11() > before);
        const QString out = dir.filePath(QStringLiteral("graph.svg"));
        window()->SaveGraph(out);
        QVERIFY(FileBytes(out).contains("<svg"));
    }

    // The save dialog writes the kind of picture its chosen filter names, also when the name is
    // typed without an ending.
    void graphSavedInTheKindTheDialogChose() {
        Trigger(w->F.Form1, "VerifyAction");
        Click(window(), "GraphButton");
        struct Row {
            const char* Filter;
            const char* Name;
            const char* Written;
            QByteArray Start;
        };
        for (const Row& row : {Row{"PNG(*.png)", "picture", "picture.png", QByteArray("\x89PNG")},
                               Row{"SVG(*.svg)", "drawing", "drawing.svg", QByteArray("<?xml")}}) {
            ModalScript script;
            script.Then([&](QWidget* d) {
                auto* dialog = static_cast<QFileDialog*>(d);
                QCOMPARE(dialog->objectName(), QStringLiteral("SaveGraphDialog"));
                // Chosen in the list of kinds as a user does (SVG comes first).
                auto* kinds = dialog->findChild<QComboBox*>("fileTypeCombo");
                if (kinds->currentText() != QString::fromLatin1(row.Filter)) QTest::keyClick(kinds, Qt::Key_Down);
                QCOMPARE(dialog->selectedNameFilter(), QString::fromLatin1(row.Filter));
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText(dir.filePath(QString::fromLatin1(row.Name)));
                static_cast<QDialog*>(dialog)->accept();
            });
            Click(window(), "SaveGraphButton");
            QTRY_VERIFY(script.Done());
            QVERIFY2(FileBytes(dir.filePath(QString::fromLatin1(row.Written))).startsWith(row.Start), row.Written);
        }
    }
};

QTEST_MAIN(VerifyWindowTest)
#include "verify_window_test.moc"
