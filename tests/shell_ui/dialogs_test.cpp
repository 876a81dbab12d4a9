// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's dialogs driven as a user drives them: the value dialog for every kind of slot,
// the all-values dialog's 50..100 rule, and the task dialog's OK and double-click rules.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "UiTestSupport.h"
#include "shell/ui/AllValuesDialog.h"
#include "shell/ui/CommentViewer.h"
#include "shell/ui/TaskDialog.h"
#include "shell/ui/ValueDialog.h"

using namespace vornik;
using namespace vornik::ui;
using namespace vornik::ui::testing;

namespace {

// Builds a question with fixed frame and slot names, so a test varies only the slot type, the menu
// and the prompt. An empty menu stands for typed input and also switches the caption; a filled one
// is copied entry by entry in order, which is what makes a row number usable as the expected
// Chosen.
ValueQuestion Question(SlotType type, std::vector<QString> menu, const QString& prompt) {
    ValueQuestion q;
    q.FrameName = Cp(QStringLiteral("пациент"));
    q.SlotName = Cp(QStringLiteral("слот"));
    q.FrameLabel = Cp(QStringLiteral("пациент, слот"));
    q.SlotType = type;
    for (const QString& m : menu) q.Menu.push_back(Cp(m));
    q.Caption = Cp(menu.empty() ? QStringLiteral("ВВОД ЗНАЧЕНИЯ") : QStringLiteral("ВЫБОР ЗНАЧЕНИЯ"));
    q.Prompt = Cp(prompt);
    // A numeric slot counts as number input only without a menu, while a linguistic slot allows a
    // number whether or not it has one. So stNumeric with {} sets NumericInput alone, and
    // stLingvar with three terms sets NumberAllowed alone.
    q.NumericInput = menu.empty() && type == stNumeric;
    q.NumberAllowed = type == stLingvar;
    return q;
}

// visualItemRect gives viewport coordinates, so the event has to go to the viewport and not to the
// list itself. The row must exist, counted from 0.
void Click(QListWidget* list, int row) {
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// A double click as the mouse makes it: a click, then the second press that doubles it.
void DoubleClick(QListWidget* list, int row) {
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

// QtTest runs the private slots as tests and pairs the _data slot with its test by name, so the
// two must be renamed together. Each test builds its own Shell, so what a form remembers between
// two questions is checked inside one test, not across tests.
class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void valueDialogLayoutPerSlotType_data();
    void valueDialogLayoutPerSlotType();
    void menuChoiceNeedsAClick();
    void typedTextAndNumberFields();
    void linguisticSlotTakesATermOrANumber();
    void cancelAndBreak();
    void textCommentShownBesideTheDialog();
    void allValuesRuleFiftyToHundred();
    void taskDialogOkAndDoubleClick();
};

// The slot type travels as an int and is cast back when the question is built. In each row the
// buttons sit 70 above the bottom edge: 480 - 410 and 270 - 200. An edit2Width of -1 means the
// width is not checked, as the field is hidden when there is a menu.
void DialogsTest::valueDialogLayoutPerSlotType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("buttonsTop");
    QTest::addColumn<int>("menuHeight");
    QTest::addColumn<int>("edit2Width");
    QTest::addColumn<QString>("caption");
    QTest::newRow("symbolic menu") << int(stSymbolic) << true << 480 << 410 << 245 << -1 << "ВЫБОР ЗНАЧЕНИЯ";
    QTest::newRow("linguistic menu") << int(stLingvar) << true << 480 << 410 << 175 << -1 << "ВЫБОР ЗНАЧЕНИЯ";
    QTest::newRow("typed text") << int(stSymbolic) << false << 480 << 410 << 245 << 385 << "ВВОД ЗНАЧЕНИЯ";
    QTest::newRow("typed number") << int(stNumeric) << false << 270 << 200 << 245 << 185 << "ВВОД ЗНАЧЕНИЯ";
}

void DialogsTest::valueDialogLayoutPerSlotType() {
    QFETCH(int, type);
    QFETCH(bool, menu);
    QFETCH(int, height);
    QFETCH(int, buttonsTop);
    QFETCH(int, menuHeight);
    QFETCH(int, edit2Width);
    QFETCH(QString, caption);
    Shell s;
    TForm4* f = s.shell->UI.Form4;
    ModalScript script;
    bool seen = false;
    // Ask blocks in the modal dialog, so the checks are queued beforehand and run while it is
    // open. The lambda captures locals by reference, which works because they outlive the Ask
    // call. A failed check returns from the lambda only and skips the rest of the step.
    script.Then([&](QWidget* w) {
        QCOMPARE(w, static_cast<QWidget*>(f));
        QCOMPARE(f->windowTitle(), caption);
        QCOMPARE(f->height(), height);
        const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
        // The expected width follows the primary screen, with integer division: a screen 1366 wide
        // gives 683 + 20 = 703.
        QCOMPARE(f->width(), screenWidth / 2 + 20);
        for (QPushButton* b : {Child<QPushButton>(f, "Button1"), Child<QPushButton>(f, "Button2"),
                               Child<QPushButton>(f, "Button3"), Child<QPushButton>(f, "Button4")})
            QCOMPARE(b->y(), buttonsTop);
        QCOMPARE(Child<QListWidget>(f, "ListBox1")->height(), menuHeight);
        QCOMPARE(Child<QListWidget>(f, "ListBox1")->isVisible(), menu);
        QCOMPARE(Child<QLineEdit>(f, "Edit2")->isVisible(), !menu);
        // The number field and its label depend on the slot type alone, unlike ListBox1 and Edit2,
        // which swap places according to the menu.
        QCOMPARE(Child<QLineEdit>(f, "Edit1")->isVisible(), type == stLingvar);
        QCOMPARE(Child<QLabel>(f, "Label4")->isVisible(), type == stLingvar);
        if (edit2Width > 0) QCOMPARE(Child<QLineEdit>(f, "Edit2")->width(), edit2Width);
        QCOMPARE(Child<QLabel>(f, "Label1")->text(), QStringLiteral("пациент, слот"));
        QCOMPARE(Child<QLabel>(f, "Label3")->text(), QStringLiteral("Сколько Вам лет?"));
        // Nothing is chosen or typed yet, so OK is off; Button3 is off because this question
        // carries no comment.
        QVERIFY(!Child<QPushButton>(f, "Button1")->isEnabled());
        QVERIFY(!Child<QPushButton>(f, "Button3")->isEnabled());
        QCOMPARE(Child<QPushButton>(f, "Button2")->toolTip(), QStringLiteral("Факт не будет сформирован"));
        QCOMPARE(Child<QPushButton>(f, "Button4")->toolTip(),
                 QStringLiteral("Процесс логического вывода будет прерван"));
        // Set only after the checks above have passed, so the QVERIFY after Ask also catches a
        // step that never ran or stopped early.
        seen = true;
        Child<QPushButton>(f, "Button2")->click();
    });
    std::vector<QString> entries;
    if (menu) entries = {QStringLiteral("да"), QStringLiteral("нет")};
    const ValueAnswer a = f->Ask(Question(static_cast<SlotType>(type), entries, QStringLiteral("Сколько Вам лет?")));
    QVERIFY(seen);
    QCOMPARE(int(a.Result), int(DialogResult::Cancel));
}

// One queued step serves one Ask, in order: the first picks row 1 and presses OK, the second ends
// the dialog by a double click alone. Chosen is the zero-based row, so the results are 1 and 2.
void DialogsTest::menuChoiceNeedsAClick() {
    Shell s;
    TForm4* f = s.shell->UI.Form4;
    ModalScript script;
    script.Then([&](QWidget*) {
        QVERIFY(!Child<QPushButton>(f, "Button1")->isEnabled());
        Click(Child<QListWidget>(f, "ListBox1"), 1);
        QVERIFY(Child<QPushButton>(f, "Button1")->isEnabled());
        Child<QPushButton>(f, "Button1")->click();
    });
    script.Then([&](QWidget*) { DoubleClick(Child<QListWidget>(f, "ListBox1"), 2); });
    ValueQuestion q = Question(stSymbolic, {QStringLiteral("да"), QStringLiteral("нет"), QStringLiteral("не знаю")},
                               QStringLiteral("ВЫБЕРИТЕ ЗНАЧЕНИЕ:"));
    ValueAnswer a = f->Ask(q);
    QCOMPARE(int(a.Result), int(DialogResult::Ok));
    QCOMPARE(a.Chosen, 1);
    a = f->Ask(q);
    QCOMPARE(int(a.Result), int(DialogResult::Ok));
    QCOMPARE(a.Chosen, 2);
    QVERIFY(script.Finished());
}

void DialogsTest::typedTextAndNumberFields() {
    Shell s;
    TForm4* f = s.shell->UI.Form4;
    ModalScript script;
    script.Then([&](QWidget*) {
        Type(Child<QLineEdit>(f, "Edit2"), QStringLiteral("шарик"));
        QVERIFY(Child<QPushButton>(f, "Button1")->isEnabled());
        // clear() changes the text from code, which makes QLineEdit emit textChanged but not
        // textEdited. Typing a letter and deleting it empties the field through key events, as a
        // user would.
        Child<QLineEdit>(f, "Edit2")->clear();
        QTest::keyClick(Child<QLineEdit>(f, "Edit2"), Qt::Key_A);
        QTest::keyClick(Child<QLineEdit>(f, "Edit2"), Qt::Key_Backspace);
        QVERIFY2(!Child<QPushButton>(f, "Button1")->isEnabled(), "an emptied field is no answer");
        Type(Child<QLineEdit>(f, "Edit2"), QStringLiteral("шарик"));
        Child<QPushButton>(f, "Button1")->click();
    });
    ValueAnswer a = f->Ask(Question(stSymbolic, {}, QStringLiteral("Кличка?")));
    QCOMPARE(int(a.Result), int(DialogResult::Ok));
    QCOMPARE(ToQt(a.Typed), QStringLiteral("шарик"));

    // Has to be set before Ask, because the message box comes up in the middle of the step, when
    // the letter is typed.
    TMessageBox::AnswerNext(1);
    script.Then([&](QWidget*) {
        Type(Child<QLineEdit>(f, "Edit2"), QStringLiteral("12"));
        QVERIFY(Child<QPushButton>(f, "Button1")->isEnabled());
        // The wrong letter stays in the field until Backspace removes it: "12", "12a", "12", then
        // "12,5". Had it been dropped at once, Backspace would have eaten the 2 and the answer
        // would be "1,5".
        Type(Child<QLineEdit>(f, "Edit2"), QStringLiteral("a"));
        QVERIFY(!Child<QPushButton>(f, "Button1")->isEnabled());
        QCOMPARE(TMessageBox::History().value(0), QStringLiteral("message: Ошибка: неверный символ"));
        QTest::keyClick(Child<QLineEdit>(f, "Edit2"), Qt::Key_Backspace);
        QVERIFY(Child<QPushButton>(f, "Button1")->isEnabled());
        Type(Child<QLineEdit>(f, "Edit2"), QStringLiteral(",5"));
        QVERIFY2(Child<QPushButton>(f, "Button1")->isEnabled(), "the locale's decimal comma is a number");
        Child<QPushButton>(f, "Button1")->click();
    });
    a = f->Ask(Question(stNumeric, {}, QStringLiteral("Возраст?")));
    QCOMPARE(int(a.Result), int(DialogResult::Ok));
    QCOMPARE(ToQt(a.Typed), QStringLiteral("12,5"));
    // Exactly one message for the whole test: neither the free text of the first question nor the
    // decimal comma raises one.
    QCOMPARE(TMessageBox::History().size(), 1);
}

// The same question is answered in two ways, and the answer tells them apart: a menu row gives
// Chosen with an empty Typed, a number gives Chosen -1 with the text in Typed.
void DialogsTest::linguisticSlotTakesATermOrANumber() {
    Shell s;
    TForm4* f = s.shell->UI.Form4;
    ModalScript script;
    script.Then([&](QWidget*) {
        Click(Child<QListWidget>(f, "ListBox1"), 2);
        Child<QPushButton>(f, "Button1")->click();
    });
    script.Then([&](QWidget*) {
        QVERIFY(Child<QLineEdit>(f, "Edit1")->text().isEmpty());
        Type(Child<QLineEdit>(f, "Edit1"), QStringLiteral("37"));
        QVERIFY(Child<QPushButton>(f, "Button1")->isEnabled());
        Child<QPushButton>(f, "Button1")->click();
    });
    const ValueQuestion q = Question(
        stLingvar, {QStringLiteral("нормальная"), QStringLiteral("повышенная"), QStringLiteral("высокая")},
        QStringLiteral("Какая у Вас температура тела?"));
    ValueAnswer a = f->Ask(q);
    QCOMPARE(a.Chosen, 2);
    QVERIFY(a.Typed.empty());
    a = f->Ask(q);
    QCOMPARE(int(a.Result), int(DialogResult::Ok));
    QCOMPARE(a.Chosen, -1);
    QCOMPARE(ToQt(a.Typed), QStringLiteral("37"));
}

void DialogsTest::cancelAndBreak() {
    Shell s;
    TForm4* f = s.shell->UI.Form4;
    ModalScript script;
    // A row is selected first to show that a selection does not turn Cancel into an answer.
    script.Then([&](QWidget*) {
        Click(Child<QListWidget>(f, "ListBox1"), 0);
        Child<QPushButton>(f, "Button2")->click();
    });
    script.Then([&](QWidget*) { Child<QPushButton>(f, "Button4")->click(); });
    // Escape counts as Cancel, which drops this one question, and not as Break, the result of
    // Button4.
    script.Then([&](QWidget*) { QTest::keyClick(f, Qt::Key_Escape); });
    const ValueQuestion q = Question(stSymbolic, {QStringLiteral("да"), QStringLiteral("нет")}, QStringLiteral("?"));
    QCOMPARE(int(f->Ask(q).Result), int(DialogResult::Cancel));
    QCOMPARE(int(f->Ask(q).Result), int(DialogResult::Break));
    QCOMPARE(int(f->Ask(q).Result), int(DialogResult::Cancel));
}

void DialogsTest::textCommentShownBesideTheDialog() {
    Shell s;
    s.CopyExample(QStringLiteral("kashel.txt"));
    // The copied comment and the knowledge base path are both in place before Ask, since the step
    // opens the comment while the dialog is still up.
    s.shell->State.KBFileName = Cp(s.Path(QStringLiteral("diagnosis.klb")));
    TForm4* f = s.shell->UI.Form4;
    // The pointer is fetched once and stays good when Form6 is later given the dialog as parent,
    // since reparenting does not recreate its children.
    QPlainTextEdit* comment = Child<QPlainTextEdit>(s.shell->UI.Form6, "Memo1");
    ModalScript script;
    script.Then([&](QWidget*) {
        QVERIFY(Child<QPushButton>(f, "Button3")->isEnabled());
        Child<QPushButton>(f, "Button3")->click();
        QVERIFY(comment->isVisible());
        // A window of the dialog's own, so the dialog's modality leaves it usable.
        QCOMPARE(s.shell->UI.Form6->parentWidget(), static_cast<QWidget*>(f));
        QCOMPARE(s.shell->UI.Form6->x(), f->x() + 100);
        QVERIFY(comment->toPlainText().contains(QStringLiteral("Кашель")));
        Child<QPushButton>(f, "Button2")->click();
    });
    ValueQuestion q = Question(stSymbolic, {QStringLiteral("да"), QStringLiteral("нет")}, QStringLiteral("Кашель?"));
    // With a comment file and the TextComment flag set, Button3 is enabled, in contrast to the
    // layout test, where the question has neither.
    q.CommentFile = "kashel.txt";
    q.TextComment = true;
    f->Ask(q);
    QVERIFY2(!s.shell->UI.Form6->isVisible(), "closing the dialog closes the comment");
}

void DialogsTest::allValuesRuleFiftyToHundred() {
    Shell s;
    TForm7* f = s.shell->UI.Form7;
    AllValuesQuestion q;
    q.TemplateName = Cp(QStringLiteral("орви"));
    q.Lines = {Cp(QStringLiteral("насморк: есть")), Cp(QStringLiteral("чихание: есть"))};
    q.LockList = true;
    ModalScript script;
    script.Then([&](QWidget*) {
        QCOMPARE(f->windowTitle(), QStringLiteral("ОПРЕДЕЛЕНИЕ ВСЕХ ЗНАЧЕНИЙ"));
        QCOMPARE(Child<QLabel>(f, "Label1")->text(), QStringLiteral("орви"));
        QCOMPARE(Child<QListWidget>(f, "ListBox1")->count(), 2);
        QVERIFY(!Child<QListWidget>(f, "ListBox1")->isEnabled());
        QCOMPARE(Child<QLineEdit>(f, "Edit1")->text(), QStringLiteral("100"));
        QVERIFY(Child<QPushButton>(f, "Button1")->isEnabled() && Child<QPushButton>(f, "Button1")->isDefault());
        // Focus events reach widgets only in the active window, and the rule under test fires when
        // the field loses focus, so the test waits for activation first.
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        struct Case {
            const char* typed;
            bool okAfter;
            const char* fieldAfter;
        };
        // Both edges are tried from each side: 49 and 101 are refused and the field emptied, 50
        // and 100 are kept.
        for (const Case& c : {Case{"40", false, ""}, Case{"75", true, "75"}, Case{"101", false, ""}, Case{"50", true, "50"},
                              Case{"100", true, "100"}, Case{"49", false, ""}}) {
            Child<QLineEdit>(f, "Edit1")->setFocus();
            // Typing adds to what is there, so without the selection "101" after "75" would read
            // "75101".
            Child<QLineEdit>(f, "Edit1")->selectAll();
            Type(Child<QLineEdit>(f, "Edit1"), QString::fromLatin1(c.typed));
            // OK is on even after "40": typing enables it, and the range is judged only on leaving
            // the field.
            QVERIFY(Child<QPushButton>(f, "Button1")->isEnabled());
            // The list is locked, and a disabled widget cannot take focus, so it is enabled just
            // long enough to draw the focus away from the field.
            Child<QListWidget>(f, "ListBox1")->setEnabled(true);
            Child<QListWidget>(f, "ListBox1")->setFocus();  // leaving the field
            Child<QListWidget>(f, "ListBox1")->setEnabled(false);
            QVERIFY2(Child<QPushButton>(f, "Button1")->isEnabled() == c.okAfter, c.typed);
            QCOMPARE(Child<QLineEdit>(f, "Edit1")->text(), QString::fromLatin1(c.fieldAfter));
        }
        // The last case, 49, left the field empty and OK off, so no selection is needed here and
        // typing turns OK on again.
        Child<QLineEdit>(f, "Edit1")->setFocus();
        Type(Child<QLineEdit>(f, "Edit1"), QStringLiteral("75"));
        Child<QPushButton>(f, "Button1")->click();
    });
    AllValuesAnswer a = f->Ask(q);
    QVERIFY(a.Confirmed);
    QCOMPARE(ToQt(a.CertaintyText), QStringLiteral("75"));
    // The second question covers the unlocked list and the Button2 way out, which leaves Confirmed
    // false.
    q.LockList = false;
    script.Then([&](QWidget*) {
        QCOMPARE(Child<QLineEdit>(f, "Edit1")->text(), QStringLiteral("75"));  // kept from the last use
        QVERIFY(Child<QListWidget>(f, "ListBox1")->isEnabled());
        Child<QPushButton>(f, "Button2")->click();
    });
    a = f->Ask(q);
    QVERIFY(!a.Confirmed);
    QVERIFY(script.Finished());
}

// SelectTask returns the chosen row, or an empty optional when nothing is chosen. The distinction
// matters because row 0 is a valid answer, as the double click shows.
void DialogsTest::taskDialogOkAndDoubleClick() {
    Shell s;
    TForm3* f = s.shell->UI.Form3;
    const std::vector<std::string> names = {Cp(QStringLiteral("диагноз")), Cp(QStringLiteral("рекомендация"))};
    ModalScript script;
    script.Then([&](QWidget*) {
        QCOMPARE(f->windowTitle(), QStringLiteral("ВЫБОР ЗАДАЧИ"));
        QCOMPARE(Child<QLabel>(f, "Label1")->text(), QStringLiteral("ВЫБЕРИТЕ ЗАДАЧУ:"));
        QCOMPARE(Child<QListWidget>(f, "ListBox1")->count(), 2);
        QVERIFY(!Child<QPushButton>(f, "Button1")->isEnabled());
        QVERIFY(!Child<QPushButton>(f, "Button3")->isVisible() && !Child<QPlainTextEdit>(f, "RichEdit1")->isVisible());
        QVERIFY(Child<QPushButton>(f, "Button2")->isDefault());
        Click(Child<QListWidget>(f, "ListBox1"), 1);
        QVERIFY(Child<QPushButton>(f, "Button1")->isEnabled());
        Child<QPushButton>(f, "Button1")->click();
    });
    script.Then([&](QWidget*) { DoubleClick(Child<QListWidget>(f, "ListBox1"), 0); });
    // Enter presses the default "Отмена" while nothing is chosen: no answer.
    script.Then([&](QWidget*) { QTest::keyClick(f, Qt::Key_Return); });
    QCOMPARE(f->SelectTask(names), std::optional<int>(1));
    QCOMPARE(f->SelectTask(names), std::optional<int>(0));
    QCOMPARE(f->SelectTask(names), std::optional<int>());

    // After a frame listing the choice is set up again.
    f->ShowListing({"Frame = x ", "EndF"});
    // ShowListing returns with the window still open and not modal, so these checks run directly
    // and need no queued step.
    QVERIFY(f->isVisible() && !f->isModal());
    QCOMPARE(f->windowTitle(), QStringLiteral("Фрейм"));
    QVERIFY(Child<QPlainTextEdit>(f, "RichEdit1")->isVisible() && Child<QPushButton>(f, "Button3")->isVisible() &&
            !Child<QPushButton>(f, "Button1")->isVisible());
    // Lines are joined by a newline with none at the end, and the trailing space of the first line
    // is kept.
    QCOMPARE(Child<QPlainTextEdit>(f, "RichEdit1")->toPlainText(), QStringLiteral("Frame = x \nEndF"));
    // The same form is reused while the listing is still showing, so SelectTask has to restore the
    // title, list and buttons. A count of 2 also shows that the names replace the earlier ones and
    // are not added to them.
    script.Then([&](QWidget*) {
        QCOMPARE(f->windowTitle(), QStringLiteral("ВЫБОР ЗАДАЧИ"));
        QVERIFY(Child<QListWidget>(f, "ListBox1")->isVisible() && Child<QPushButton>(f, "Button1")->isVisible() &&
                !Child<QPushButton>(f, "Button3")->isVisible());
        QCOMPARE(Child<QListWidget>(f, "ListBox1")->count(), 2);
        Child<QPushButton>(f, "Button2")->click();
    });
    QCOMPARE(f->SelectTask(names), std::optional<int>());
    QVERIFY(script.Finished());
    QCOMPARE(script.Unexpected, 0);
}

// Supplies main() with the application object that widgets need. As the Q_OBJECT class lives in
// this .cpp, its moc output must be included here, after the class definition.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
