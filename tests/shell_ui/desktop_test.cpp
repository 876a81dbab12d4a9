// SPDX-License-Identifier: GPL-3.0-or-later
// The shell as a person of a Linux desktop uses it: Qt's own dialogs in Russian, the keyboard
// (shortcuts, F10, Enter and Esc in every dialog and window), what is remembered between runs
// (recent files, window sizes), a dropped knowledge base, the close box and SIGTERM while a
// question is open, a print job cancelled part way.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QToolButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QVideoSink>
#include <QVideoWidget>
#include <QRegularExpression>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <csignal>
#include <unistd.h>

#include "UiTestSupport.h"
#include "shell/ui/AboutBox.h"
#include "shell/ui/AllValuesDialog.h"
#include "shell/ui/CommentViewer.h"
#include "shell/ui/FactViewer.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/HowWindow.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/SignalEnding.h"
#include "shell/ui/TaskDialog.h"
#include "shell/ui/TraceWindow.h"
#include "shell/ui/ValueDialog.h"
#include "shell/ui/WhyWindow.h"
#include "shell/widgets/LineView.h"
#include "shell/widgets/Printing.h"

using namespace vornik;
using namespace vornik::ui;
using namespace vornik::ui::testing;

namespace {

// One goal that needs two answers, П.А and then П.В.
const QString kTwoQuestions = QStringLiteral(
    "Frame=Цель\n  Parent:\n  Г: ()\nEndF\nFrame=П\n  Parent:\n  А: (да; нет)\n  В: (x; y)\nEndF\n"
    "Rule 1\n  EQ(П.А; да)\n  EQ(П.В; x)\nDo\n  =(Цель.Г; итог) 100\nEndR\n");
const QString kOneGoal = QStringLiteral("Frame=Цель\n  Parent:\n  Г: (x)\nEndF\n");

ValueQuestion MenuQuestion() {
    ValueQuestion q;
    q.Caption = Cp(QStringLiteral("ВЫБОР ЗНАЧЕНИЯ"));
    q.FrameName = Cp(QStringLiteral("п"));
    q.SlotName = Cp(QStringLiteral("а"));
    q.FrameLabel = Cp(QStringLiteral("п, а"));
    q.Prompt = Cp(QStringLiteral("ВЫБЕРИТЕ ЗНАЧЕНИЕ:"));
    q.Menu = {Cp(QStringLiteral("да")), Cp(QStringLiteral("нет"))};
    return q;
}

ValueQuestion NumberQuestion() {
    ValueQuestion q = MenuQuestion();
    q.Caption = Cp(QStringLiteral("ВВОД ЗНАЧЕНИЯ"));
    q.SlotType = stNumeric;
    q.Menu.clear();
    q.NumericInput = true;
    return q;
}

QString FactFileText(const Shell& s, const QString& name) {
    QFile f(s.Path(name));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return ToQt(f.readAll().toStdString());
}

QStringList Lines(const TLineView* v) {
    QStringList out;
    for (std::size_t i = 0; i < v->LineCount(); ++i) out << v->LineText(i);
    return out;
}

void Activate(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
    // The offscreen platform keeps a closed dialog active: the window is made so here.
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

}  // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void standardDialogsSpeakRussian();
    void mainWindowShortcuts();
    void everyButtonHasAnAltLetter();
    void aBoxDuringAModalWindowBelongsToIt();
    void windowShortcutsAndEscape();
    void enterAndEscapeInTheValueDialog();
    void enterAndEscapeInTheAllValuesDialog();
    void enterInTheTaskDialog();
    void recentFilesAddedCappedAndVanished();
    void geometrySavedAndRestored();
    void lastFolderOfEachDialog();
    void droppedKnowledgeBaseOpens();
    void closeBoxDuringAQuestion();
    void printJobCancelledPartWay();
    void whyWindowBesideTheQuestion();
    void clipLoopsAtItsOwnSize();
    void sigtermDuringAQuestion();  // last: its handler stays installed
};

void DesktopTest::initTestCase() { QVERIFY2(InstallQtTranslations(*qApp), "qtbase_ru from qt6-translations-l10n"); }

void DesktopTest::standardDialogsSpeakRussian() {
    Shell s;
    // The open dialog's own labels and buttons.
    QFileDialog* d = Child<QFileDialog>(s.shell->UI.Form1, "OpenDialog1");
    auto* lookIn = d->findChild<QLabel*>(QStringLiteral("lookInLabel"));
    auto* fileType = d->findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
    auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(lookIn && fileType && box);
    const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    for (const QString& text : {lookIn->text(), fileType->text(), box->button(QDialogButtonBox::Cancel)->text()})
        QVERIFY2(text.contains(cyrillic), qPrintable(text));
    QVERIFY(lookIn->text() != QStringLiteral("Look in:"));
    // The file list's kinds of files: "Папка", not "Folder", and a knowledge base's kind (text)
    // in Russian too.
    QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"), QStringLiteral("Папка"));
    QCOMPARE(QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment(), QStringLiteral("Папка"));
    QVERIFY2(QMimeDatabase().mimeTypeForFile(s.Write(QStringLiteral("kind.klb"), kOneGoal)).comment().contains(cyrillic),
             qPrintable(QMimeDatabase().mimeTypeForFile(s.Path(QStringLiteral("kind.klb"))).comment()));
    // The caption of a standard save dialog, and a message box's own buttons.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Сохранить как"));
    QMessageBox m(QMessageBox::Question, QStringLiteral("Vornik"), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No);
    QVERIFY(m.button(QMessageBox::No)->text().contains(cyrillic));
}

void DesktopTest::mainWindowShortcuts() {
    Shell s;
    TShellWindows& ui = s.shell->UI;
    TForm1* f = ui.Form1;
    Activate(f);
    {
        // Ctrl+O: "Открыть базу знаний...".
        ModalScript script;
        script.Then([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        QTest::keyClick(f, Qt::Key_O, Qt::ControlModifier);
        QTRY_VERIFY(script.Finished());
        QCOMPARE(script.Shown, QStringList{QStringLiteral("OpenDialog1")});
    }
    // F1: "Вызов справки".
    Activate(f);
    QCOMPARE(Child<QAction>(f, "N7")->shortcut().toString(), QStringLiteral("F1"));
    QTest::keyClick(f, Qt::Key_F1);
    QTRY_VERIFY(ui.Help->isVisible());
    ui.Help->hide();
    Activate(f);
    // F10: the first menu opens.
    QTest::keyClick(f, Qt::Key_F10);
    QTRY_VERIFY(Child<QMenu>(f, "FileMenu")->isVisible());
    QCOMPARE(f->menuBar()->activeAction(), Child<QMenu>(f, "FileMenu")->menuAction());
    Child<QMenu>(f, "FileMenu")->close();
    Activate(f);
    // Every item of the menus and the top-level "Выход" carries a mnemonic.
    for (QAction* a : f->menuBar()->actions()) {
        QVERIFY2(QKeySequence::mnemonic(a->text()) != QKeySequence(), qPrintable(a->text()));
        if (!a->menu()) continue;
        for (QAction* item : a->menu()->actions())
            if (!item->isSeparator()) QVERIFY2(QKeySequence::mnemonic(item->text()) != QKeySequence(), qPrintable(item->text()));
    }
    QCOMPARE(Child<QAction>(f, "OpenF")->shortcut(), QKeySequence(QKeySequence::Open));
    // Ctrl+Q: "Выход".
    QTest::keyClick(f, Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!f->isVisible());
}

void DesktopTest::everyButtonHasAnAltLetter() {
    Shell s;
    TShellWindows& ui = s.shell->UI;
    // Every captioned button of every window carries one letter for Alt, and no two buttons of a
    // window share one; the underline is all that differs from the described caption.
    auto check = [](QWidget* w) {
        QMap<QKeySequence, QString> letters;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            // Qt's own dialogs inside the window (the file dialogs) have their own letters.
            if (b->text().isEmpty() || qobject_cast<QToolButton*>(b) || b->window() != w) continue;
            const QKeySequence letter = QKeySequence::mnemonic(b->text());
            QVERIFY2(!letter.isEmpty(), qPrintable(w->objectName() + ": " + b->text()));
            QVERIFY2(!letters.contains(letter), qPrintable(w->objectName() + ": " + b->text() + " / " + letters.value(letter)));
            letters.insert(letter, b->text());
            QCOMPARE(b->text().count(QLatin1Char('&')), 1);
        }
    };
    for (QWidget* w : std::initializer_list<QWidget*>{ui.Form1, ui.Form2, ui.Form3, ui.Form4, ui.Form5, ui.Form6, ui.Form7,
                                                      ui.Form11, ui.Help, ui.Why, ui.How})
        check(w);
    // The search settings dialog, made when its command opens it.
    ModalScript script;
    script.Then([&](QWidget* d) {
        check(d);
        static_cast<QDialog*>(d)->reject();
    });
    Child<QAction>(ui.Form1, "SearchSettings")->trigger();
    QVERIFY(script.Finished());
    QCOMPARE(script.Shown, QStringList{QStringLiteral("SearchSettings")});
}

// A message told while a modal window is open (as the database loader's faults are) is that
// window's box, so the window manager keeps the window under it rather than the main window.
void DesktopTest::aBoxDuringAModalWindowBelongsToIt() {
    Shell s;
    TShellWindows& ui = s.shell->UI;
    QDialog loader(ui.Form1);
    loader.setObjectName(QStringLiteral("Loader"));
    QWidget* owner = nullptr;
    ModalScript script;
    script.Then([&](QWidget*) {
        ui.ShowError(Cp(QStringLiteral("Нет соединения")));
        loader.accept();
    });
    script.Then([&](QWidget* box) {
        owner = box->parentWidget();
        box->close();
    });
    loader.exec();
    QVERIFY(script.Finished());
    QCOMPARE(owner, static_cast<QWidget*>(&loader));
    // Without a modal window the main window keeps its boxes.
    ModalScript alone;
    alone.Then([&](QWidget* box) {
        owner = box->parentWidget();
        box->close();
    });
    ui.ShowMessage(Cp(QStringLiteral("Сообщение")));
    QVERIFY(alone.Finished());
    QCOMPARE(owner, static_cast<QWidget*>(ui.Form1));
}

void DesktopTest::windowShortcutsAndEscape() {
    Shell s;
    TShellWindows& ui = s.shell->UI;
    // Ctrl+P in the trace window: its "Печать" (no printer here: the PDF file dialog).
    Activate(ui.Form2);
    {
        ModalScript script;
        script.Then([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        QTest::keyClick(ui.Form2, Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY(script.Finished());
        QCOMPARE(script.Shown, QStringList{QStringLiteral("PdfDialog")});
    }
    // Ctrl+P and Ctrl+S in the fact viewer: without a fact file both say that it cannot be read.
    Activate(ui.Form5);
    TMessageBox::AnswerNext(2);
    QTest::keyClick(ui.Form5, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(ui.Form5, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(TMessageBox::History().size(), 2);
    for (const QString& h : TMessageBox::History()) QVERIFY2(h.startsWith(QStringLiteral("error: Не удалось открыть файл")), qPrintable(h));

    // Esc closes every viewing window.
    ui.Form3->ShowListing({Cp(QStringLiteral("Frame=п"))});
    ui.Why->ShowChain({Cp(QStringLiteral("цепочка"))});
    ui.How->ShowTrees({});
    for (QWidget* w : std::initializer_list<QWidget*>{ui.Form2, ui.Form5, ui.Form6, ui.Form11, ui.Help, ui.How,
                                                      ui.Why, ui.Form3}) {
        Activate(w);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }
}

void DesktopTest::enterAndEscapeInTheValueDialog() {
    Shell s;
    TForm4* f = s.shell->UI.Form4;
    ModalScript script;
    // A chosen entry: Enter is "OK".
    script.Then([f](QWidget*) {
        Child<QListWidget>(f, "ListBox1")->setCurrentRow(1);
        QTest::keyClick(Child<QListWidget>(f, "ListBox1"), Qt::Key_Return);
    });
    ValueAnswer a = f->Ask(MenuQuestion());
    QCOMPARE(a.Result, DialogResult::Ok);
    QCOMPARE(a.Chosen, 1);
    // Nothing chosen: Enter does nothing, Esc is "Отмена".
    script.Then([f](QWidget*) {
        QTest::keyClick(Child<QListWidget>(f, "ListBox1"), Qt::Key_Return);
        QVERIFY(f->isVisible());
        QTest::keyClick(Child<QListWidget>(f, "ListBox1"), Qt::Key_Escape);
    });
    a = f->Ask(MenuQuestion());
    QCOMPARE(a.Result, DialogResult::Cancel);
    // A typed number: "OK" stays no default button, yet Enter in the empty field does nothing,
    // and after a refused character and its correction Enter in the field presses "OK".
    script.Then([f](QWidget*) {
        QTest::keyClick(Child<QLineEdit>(f, "Edit2"), Qt::Key_Return);
        QVERIFY(f->isVisible());
        TMessageBox::AnswerNext(1);
        Type(Child<QLineEdit>(f, "Edit2"), QStringLiteral("12a"));
        QCOMPARE(TMessageBox::History().size(), 1);  // "Ошибка: неверный символ"
        QTest::keyClick(Child<QLineEdit>(f, "Edit2"), Qt::Key_Backspace);
        QVERIFY(!Child<QPushButton>(f, "Button1")->isDefault());
        QTest::keyClick(Child<QLineEdit>(f, "Edit2"), Qt::Key_Return);
    });
    a = f->Ask(NumberQuestion());
    QVERIFY(script.Finished());
    QCOMPARE(a.Result, DialogResult::Ok);
    QCOMPARE(ToQt(a.Typed), QStringLiteral("12"));
    // Enter on "OK" reached by the keyboard presses it too.
    script.Then([f](QWidget*) {
        Type(Child<QLineEdit>(f, "Edit2"), QStringLiteral("7"));
        Child<QPushButton>(f, "Button1")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Child<QPushButton>(f, "Button1"), Qt::Key_Enter);
    });
    a = f->Ask(NumberQuestion());
    QVERIFY(script.Finished());
    QCOMPARE(a.Result, DialogResult::Ok);
    QCOMPARE(ToQt(a.Typed), QStringLiteral("7"));
    // The keypad's Enter in the field, which comes with the keypad modifier, presses "OK" too.
    script.Then([f](QWidget*) {
        Type(Child<QLineEdit>(f, "Edit2"), QStringLiteral("5"));
        QTest::keyClick(Child<QLineEdit>(f, "Edit2"), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!f->isVisible());
    });
    a = f->Ask(NumberQuestion());
    QVERIFY(script.Finished());
    QCOMPARE(a.Result, DialogResult::Ok);
    QCOMPARE(ToQt(a.Typed), QStringLiteral("5"));
    // Tab goes from the answer to "OK", "Комментарий", "Отмена", "Прервать" in that order.
    script.Then([f](QWidget*) {
        Activate(f);
        Child<QListWidget>(f, "ListBox1")->setCurrentRow(0);
        Child<QListWidget>(f, "ListBox1")->setFocus();
        QStringList order;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order.mid(0, 1), QStringList{QStringLiteral("Button1")});
        QVERIFY2(order.indexOf(QStringLiteral("Button2")) < order.indexOf(QStringLiteral("Button4")), qPrintable(order.join(',')));
        Child<QPushButton>(f, "Button2")->click();
    });
    f->Ask(MenuQuestion());
    QVERIFY(script.Finished());
}

void DesktopTest::enterAndEscapeInTheAllValuesDialog() {
    Shell s;
    TForm7* f = s.shell->UI.Form7;
    AllValuesQuestion q;
    q.TemplateName = Cp(QStringLiteral("шаблон"));
    q.Lines = {Cp(QStringLiteral("а: 1"))};
    ModalScript script;
    // "OK" starts as the default: 75 and Enter confirm.
    script.Then([f](QWidget*) {
        Activate(f);
        Child<QLineEdit>(f, "Edit1")->clear();
        Child<QLineEdit>(f, "Edit1")->setFocus();
        Type(Child<QLineEdit>(f, "Edit1"), QStringLiteral("75"));
        QTest::keyClick(Child<QLineEdit>(f, "Edit1"), Qt::Key_Return);
    });
    AllValuesAnswer first = f->Ask(q);
    QVERIFY(first.Confirmed);
    QCOMPARE(ToQt(first.CertaintyText), QStringLiteral("75"));
    // 40 is refused when the field is left, and "OK" is then disabled and no longer the
    // default: Enter does nothing; after 75 "OK" is enabled again, and Enter in the field
    // presses it although it is not the default.
    script.Then([f](QWidget*) {
        Activate(f);
        Child<QLineEdit>(f, "Edit1")->clear();
        Child<QLineEdit>(f, "Edit1")->setFocus();
        Type(Child<QLineEdit>(f, "Edit1"), QStringLiteral("40"));
        QTest::keyClick(Child<QLineEdit>(f, "Edit1"), Qt::Key_Tab);
        QVERIFY(!Child<QPushButton>(f, "Button1")->isEnabled());
        QVERIFY(!Child<QPushButton>(f, "Button1")->isDefault());
        QTest::keyClick(Child<QListWidget>(f, "ListBox1"), Qt::Key_Return);
        QVERIFY(f->isVisible());
        Child<QLineEdit>(f, "Edit1")->setFocus();
        QTest::keyClick(Child<QLineEdit>(f, "Edit1"), Qt::Key_Return);
        QVERIFY(f->isVisible());
        Type(Child<QLineEdit>(f, "Edit1"), QStringLiteral("75"));
        QVERIFY(!Child<QPushButton>(f, "Button1")->isDefault());
        QTest::keyClick(Child<QLineEdit>(f, "Edit1"), Qt::Key_Return);
    });
    AllValuesAnswer a = f->Ask(q);
    QVERIFY(a.Confirmed);
    QCOMPARE(ToQt(a.CertaintyText), QStringLiteral("75"));
    // "OK" reached by the keyboard after a refusal confirms as well.
    script.Then([f](QWidget*) {
        Activate(f);
        Child<QLineEdit>(f, "Edit1")->clear();
        Child<QLineEdit>(f, "Edit1")->setFocus();
        Type(Child<QLineEdit>(f, "Edit1"), QStringLiteral("30"));
        QTest::keyClick(Child<QLineEdit>(f, "Edit1"), Qt::Key_Tab);
        QVERIFY(!Child<QPushButton>(f, "Button1")->isEnabled());
        Child<QLineEdit>(f, "Edit1")->setFocus();
        Type(Child<QLineEdit>(f, "Edit1"), QStringLiteral("90"));
        Child<QPushButton>(f, "Button1")->setFocus();
        QTest::keyClick(Child<QPushButton>(f, "Button1"), Qt::Key_Return);
    });
    a = f->Ask(q);
    QVERIFY(a.Confirmed);
    QCOMPARE(ToQt(a.CertaintyText), QStringLiteral("90"));
    script.Then([f](QWidget*) { QTest::keyClick(Child<QLineEdit>(f, "Edit1"), Qt::Key_Escape); });
    a = f->Ask(q);
    QVERIFY(script.Finished());
    QVERIFY(!a.Confirmed);
}

void DesktopTest::enterInTheTaskDialog() {
    Shell s;
    TForm3* f = s.shell->UI.Form3;
    const std::vector<std::string> goals{Cp(QStringLiteral("диагноз")), Cp(QStringLiteral("лечение"))};
    ModalScript script;
    // "Отмена" stays the default: Enter with no entry chosen gives no answer.
    script.Then([f](QWidget*) {
        QVERIFY(Child<QPushButton>(f, "Button2")->isDefault());
        QTest::keyClick(Child<QListWidget>(f, "ListBox1"), Qt::Key_Return);
    });
    QCOMPARE(f->SelectTask(goals), std::nullopt);
    // Enter on an entry chooses it, as a double click does.
    script.Then([f](QWidget*) {
        Child<QListWidget>(f, "ListBox1")->setCurrentRow(1);
        QTest::keyClick(Child<QListWidget>(f, "ListBox1"), Qt::Key_Return);
    });
    QCOMPARE(f->SelectTask(goals), std::optional<int>(1));
    QVERIFY(script.Finished());
}

void DesktopTest::recentFilesAddedCappedAndVanished() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    QStringList opened;
    for (int i = 1; i <= TRecentFiles::Capacity + 1; ++i) {
        opened.prepend(s.Write(QStringLiteral("kb%1.klb").arg(i), kOneGoal));
        f->OpenChosenFile(Cp(opened.front()));
    }
    f->OpenChosenFile(Cp(opened.at(3)));  // opened again: first, once
    opened.move(3, 0);
    auto entries = [f] {
        QStringList out;
        for (QAction* a : Child<QMenu>(f, "RecentMenu")->actions()) out << a->data().toString();
        return out;
    };
    QCOMPARE(entries(), opened.mid(0, TRecentFiles::Capacity));
    QCOMPARE(Shown(Child<QMenu>(f, "RecentMenu")->title()), QStringLiteral("Последние файлы"));
    QCOMPARE(Shown(Child<QMenu>(f, "RecentMenu")->actions().at(0)->text()), QStringLiteral("1 ") + opened.at(0));

    // An entry opens its file as the open command does.
    Child<QMenu>(f, "RecentMenu")->actions().at(2)->trigger();
    QCOMPARE(ToQt(s.shell->State.KBFileName), opened.at(2));
    // A vanished file is said and leaves the list.
    const QString gone = entries().at(4);
    QFile::remove(gone);
    TMessageBox::ClearHistory();
    TMessageBox::AnswerNext(1);
    f->findChild<QAction*>(QStringLiteral("RecentFile5"))->trigger();
    QCOMPARE(TMessageBox::History(),
             QStringList{QStringLiteral("warning: Файл %1 не найден; он убран из списка последних файлов").arg(gone)});
    QVERIFY(!entries().contains(gone));
    QCOMPARE(entries().size(), TRecentFiles::Capacity - 1);
    QCOMPARE(ToQt(s.shell->State.KBFileName), opened.at(2));  // nothing else opened
}

void DesktopTest::geometrySavedAndRestored() {
    Shell s;
    TShellWindows* ui = &s.shell->UI;
    ui->Form2->show();
    ui->Form2->setGeometry(50, 60, 600, 400);
    ui->Form5->show();
    ui->Form5->resize(700, 450);
    ui->Form2->hide();
    ui->Form5->hide();
    ui->Form1->show();
    ui->Form1->setGeometry(30, 40, 700, 500);
    ui->Form1->close();
    // The next run: the sizes and places of the last one.
    s.shell.reset();
    s.shell = std::make_unique<TDesktopShell>(s.clock, s.locale, s.opener);
    ui = &s.shell->UI;
    QVERIFY(RestoreWindowGeometry(ui->Form1));
    QCOMPARE(ui->Form1->size(), QSize(700, 500));
    ui->Form2->show();
    QCOMPARE(ui->Form2->size(), QSize(600, 400));
    // The place as the platform gives it back: within its frame's few pixels.
    QVERIFY2((ui->Form2->pos() - QPoint(50, 60)).manhattanLength() <= 6, qPrintable(QString::number(ui->Form2->x())));
    ui->Form5->show();
    QCOMPARE(ui->Form5->size(), QSize(700, 450));
    // Laid out: the buttons stay usable in a smaller window.
    QTRY_VERIFY(ui->Form2->rect().contains(Child<QPushButton>(ui->Form2, "Button1")->geometry()));
    QVERIFY(Child<TLineView>(ui->Form2, "RichEdit1")->geometry().bottom() <
            Child<QPushButton>(ui->Form2, "Button1")->y());
    QVERIFY(ui->Form5->rect().contains(Child<QPushButton>(ui->Form5, "Button3")->geometry()));
    QVERIFY(!Child<QPushButton>(ui->Form5, "Button3")
                 ->geometry()
                 .intersects(Child<QPushButton>(ui->Form5, "Button2")->geometry()));
}

void DesktopTest::lastFolderOfEachDialog() {
    Shell s;
    QVERIFY(QDir(s.dir.path()).mkdir(QStringLiteral("sub")));
    const QString kb = s.Write(QStringLiteral("sub/kb.klb"), kOneGoal);
    {
        ModalScript script;
        script.Then([&](QWidget* w) { AcceptFile(qobject_cast<QFileDialog*>(w), kb); });
        Child<QAction>(s.shell->UI.Form1, "OpenF")->trigger();
        QVERIFY(script.Finished());
    }
    QCOMPARE(ToQt(s.shell->State.KBFileName), kb);
    // The next run: the open dialog starts in the folder of the last file it opened; the print
    // file dialog keeps a folder of its own.
    s.shell.reset();
    s.shell = std::make_unique<TDesktopShell>(s.clock, s.locale, s.opener);
    QString openFolder, printFolder;
    ModalScript script;
    script.Then([&](QWidget* w) {
        openFolder = qobject_cast<QFileDialog*>(w)->directory().absolutePath();
        static_cast<QDialog*>(w)->reject();
    });
    Child<QAction>(s.shell->UI.Form1, "OpenF")->trigger();
    script.Then([&](QWidget* w) {
        printFolder = qobject_cast<QFileDialog*>(w)->directory().absolutePath();
        static_cast<QDialog*>(w)->reject();
    });
    s.shell->UI.Form2->AddLine(Cp(QStringLiteral("строка")));
    Child<QPushButton>(s.shell->UI.Form2, "Button2")->click();
    QVERIFY(script.Finished());
    QCOMPARE(script.Shown, (QStringList{QStringLiteral("OpenDialog1"), QStringLiteral("PdfDialog")}));
    QCOMPARE(openFolder, QFileInfo(kb).absolutePath());
    QVERIFY2(printFolder != openFolder, qPrintable(printFolder));
}

void DesktopTest::droppedKnowledgeBaseOpens() {
    Shell s;
    TForm1* f = s.shell->UI.Form1;
    f->show();
    const QString kb = s.Write(QStringLiteral("dropped.klb"), kOneGoal);
    const QString other = s.Write(QStringLiteral("notes.txt"), QStringLiteral("x"));
    struct Case {
        QString file;
        bool accepted;
    };
    for (const Case& c : {Case{other, false}, Case{kb, true}}) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(c.file)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f, &enter);
        QCOMPARE(enter.isAccepted(), c.accepted);
        if (!c.accepted) continue;
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f, &drop);
    }
    QTRY_COMPARE(ToQt(s.shell->State.KBFileName), kb);
    QCOMPARE(Child<QComboBox>(f, "ComboBox1")->currentText(), QStringLiteral("г"));
    QCOMPARE(TRecentFiles::Files().value(0), kb);
}

void DesktopTest::closeBoxDuringAQuestion() {
    Shell s;
    TShellWindows& ui = s.shell->UI;
    TForm1* f = ui.Form1;
    f->show();
    f->OpenChosenFile(Cp(s.Write(QStringLiteral("two.klb"), kTwoQuestions)));
    ModalScript script;
    script.Then([&](QWidget*) {
        Child<QListWidget>(ui.Form4, "ListBox1")->setCurrentRow(0);
        Child<QPushButton>(ui.Form4, "Button1")->click();
    });
    // The second question: the main window's close box.
    script.Then([&](QWidget*) { f->close(); });
    Child<QToolButton>(f, "SpeedButton3")->click();
    QTRY_VERIFY(!f->isVisible());
    QVERIFY(script.Finished());
    QCOMPARE(script.Shown, (QStringList{QStringLiteral("Form4"), QStringLiteral("Form4")}));
    QCOMPARE(script.Unexpected, 0);
    QVERIFY(!f->Running());
    // As "Прервать": no solution, the first answer written, the second not given.
    QVERIFY(!Lines(Child<TLineView>(f, "RichEdit2")).join('\n').contains(QStringLiteral("итог")));
    const QString facts = FactFileText(s, QStringLiteral("two.dtb"));
    QVERIFY2(facts.contains(QStringLiteral(":(да)")), qPrintable(facts));
    QVERIFY2(!facts.contains(QStringLiteral("в:(")), qPrintable(facts));
}

void DesktopTest::printJobCancelledPartWay() {
    Shell s;
    TForm2* t = s.shell->UI.Form2;
    // Long enough that the job is still going when its progress box is first looked at, on a
    // busy machine too.
    const std::size_t lines = kPrintProgressFromLines * 40;
    for (std::size_t i = 0; i < lines; ++i) t->AddLine(Cp(QStringLiteral("строка %1").arg(i)));
    Activate(t);
    const QString pdf = s.Path(QStringLiteral("long.pdf"));
    ModalScript script;
    int doneWhenCancelled = -1, pages = -1;
    script.Then([&](QWidget* w) { AcceptFile(qobject_cast<QFileDialog*>(w), pdf); });
    script.Then([&](QWidget* w) {
        auto* progress = qobject_cast<QProgressDialog*>(w);
        QVERIFY(progress);
        QCOMPARE(progress->objectName(), QStringLiteral("PrintProgress"));
        // Its "Отмена" carries its Alt letter, as every button does.
        QCOMPARE(progress->findChild<QPushButton*>()->text(), QStringLiteral("&Отмена"));
        // The job goes on only when this callback has returned (it runs inside the job's
        // event handling), so a job with no page done yet is looked at again later rather than
        // waited for here. Some pages done, the rest to come: cancel.
        auto* again = new std::function<void()>;
        *again = [&, progress, again] {
            if (progress->value() <= 0) {
                QTimer::singleShot(10, progress, *again);
                return;
            }
            doneWhenCancelled = progress->value();
            pages = progress->maximum();
            if (doneWhenCancelled < pages) progress->cancel();
            delete again;
        };
        (*again)();
    });
    Child<QPushButton>(t, "Button2")->click();
    QTRY_VERIFY2(script.Finished(), qPrintable(script.Shown.join(',')));
    QVERIFY(doneWhenCancelled > 0);
    QVERIFY2(doneWhenCancelled < pages, "cancelled part way, not at the end");
    QVERIFY2(!QFile::exists(pdf), "a cancelled job leaves no file");
    QCOMPARE(TMessageBox::History(), QStringList());
    QCOMPARE(Child<TLineView>(t, "RichEdit1")->LineCount(), lines);
}

void DesktopTest::whyWindowBesideTheQuestion() {
    Shell s;
    TShellWindows& ui = s.shell->UI;
    TForm1* f = ui.Form1;
    f->show();
    f->OpenChosenFile(Cp(s.Write(QStringLiteral("two.klb"), kTwoQuestions)));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ModalScript script;
    script.Then([&](QWidget*) {
        Child<QPushButton>(ui.Form4, "WhyButton")->click();
        QTRY_VERIFY(ui.Why->isVisible());
        // On the screen, and not over the question or its buttons.
        QVERIFY2(screen.contains(ui.Why->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(ui.Why->x()).arg(ui.Why->y()).arg(ui.Why->width()).arg(ui.Why->height())));
        QVERIFY(!ui.Why->frameGeometry().intersects(ui.Form4->frameGeometry()));
        QVERIFY(screen.contains(ui.Form4->frameGeometry()));
        Child<QPushButton>(ui.Form4, "Button4")->click();
    });
    Child<QToolButton>(f, "SpeedButton3")->click();
    QVERIFY(script.Finished());
}

void DesktopTest::clipLoopsAtItsOwnSize() {
    Shell s;
    s.shell->State.KBFileName = Cp(s.Path(QStringLiteral("diagnosis.klb")));
    s.CopyExample(QStringLiteral("kartina.avi"));
    TForm6* c = s.shell->UI.Form6;
    c->resize(640, 592);
    s.shell->UI.ShowCommentFile("kartina.avi", ckAvi);
    QCOMPARE(c->Player->loops(), int(QMediaPlayer::Infinite));
    QTRY_VERIFY_WITH_TIMEOUT(Child<QVideoWidget>(c, "Animate1")->videoSink()->videoSize().isValid(), 10000);
    const QSize clip = Child<QVideoWidget>(c, "Animate1")->videoSink()->videoSize();
    QVERIFY2(clip.width() < 640 && clip.height() < 592, "the example clip is smaller than the viewer");
    // Not enlarged to the window.
    QTRY_COMPARE(Child<QVideoWidget>(c, "Animate1")->size(), clip);
    // A window smaller than the clip: scaled down, its aspect kept.
    c->resize(clip.width() / 2, clip.height());
    QTRY_COMPARE(Child<QVideoWidget>(c, "Animate1")->size(), clip.scaled(c->size(), Qt::KeepAspectRatio));
    // Still playing after its end: it starts again until the viewer closes.
    QTRY_VERIFY_WITH_TIMEOUT(c->Player->position() > 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(c->Player->position() < 200 && c->Player->playbackState() == QMediaPlayer::PlayingState &&
                                 c->Player->mediaStatus() != QMediaPlayer::EndOfMedia,
                             10000);
    c->close();
    QCOMPARE(c->Player->playbackState(), QMediaPlayer::PausedState);
}

void DesktopTest::sigtermDuringAQuestion() {
    Shell s;
    TShellWindows& ui = s.shell->UI;
    TForm1* f = ui.Form1;
    QVERIFY(EndOnSignals(f));
    f->show();
    f->OpenChosenFile(Cp(s.Write(QStringLiteral("two.klb"), kTwoQuestions)));
    ModalScript script;
    script.Then([&](QWidget*) {
        Child<QListWidget>(ui.Form4, "ListBox1")->setCurrentRow(0);
        Child<QPushButton>(ui.Form4, "Button1")->click();
    });
    script.Then([&](QWidget*) { ::kill(::getpid(), SIGTERM); });
    Child<QToolButton>(f, "SpeedButton3")->click();
    QTRY_VERIFY(!f->isVisible());
    QVERIFY(script.Finished());
    QVERIFY(!ui.Form4->isVisible());
    QVERIFY(ui.Ending);
    QVERIFY(FactFileText(s, QStringLiteral("two.dtb")).contains(QStringLiteral(":(да)")));
}

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
