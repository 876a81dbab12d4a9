// SPDX-License-Identifier: GPL-3.0-or-later
// One consultation of the example knowledge base in which derivation opens the loader window;
// the window is driven by its controls' names from a queued callback.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "common/cp1251.h"
#include "shell/db/QtDatabase.h"
#include "shell/engine/Engine.h"
#include "tests/support/RecordingUI.h"
#include "shell/model/ShellState.h"
#include "shell/ui/DatabaseWindow.h"

namespace {

using vornik::DatabaseRequest;
using vornik::DatabaseResult;

// The shell's strings are in Windows-1251. The conversion is lossy: a character without a place in
// that code page is replaced, so expected texts must keep to what it can show.
std::string Cp(const QString& s) { return common::Utf8ToCp1251Lossy(s.toUtf8().toStdString()); }
QString Q(const std::string& cp) { return QString::fromUtf8(common::Cp1251ToUtf8(cp)); }

// The shell's front end for this test: everything recorded, the loader in its window.
class WindowUI : public vornik::RecordingUI {
public:
    // Set after construction, because the form needs a ShellState and that needs this front end.
    // It is borrowed and must be set before a search starts, as the loader call below uses it
    // unchecked.
    vornik::ui::TForm8* Form = nullptr;
    int Loads = 0;
    // Derivation calls this when it needs a value from the database, and waits inside Run until
    // the window closes. A second call gets an empty result at once, and the test then fails on
    // the count in Loads instead of hanging.
    DatabaseResult LoadFrameFromDatabase(const DatabaseRequest& request) override {
        // Only the first opening is driven; another one would wait for nobody.
        if (++Loads > 1) return {};
        return Form->Run(request);
    }
};

}  // namespace

class TForm8Test : public QObject {
    Q_OBJECT

private slots:
    void aConsultationFillsTheFrameFromTheTableThroughTheWindow();
    void enterOnAnEntryChoosesIt();
    void theListIsFilledOncePerChange();
    void aSlowStatementShowsTheBusyStateAndIsStopped();

private:
    void Drive();
    bool Pick(QListView* list, const QString& text);
    // Set by the last line of Drive. A failed QVERIFY returns from Drive alone, so the caller
    // needs this flag to know that the whole script ran.
    bool driven_ = false;
};

// Chooses an entry the way a user does, by mouse. True means that the clicks were sent; whether
// the window accepted the choice is for the caller to check.
bool TForm8Test::Pick(QListView* list, const QString& text) {
    const QModelIndexList items =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, -1, Qt::MatchExactly);
    // The search asks for every exact match, so a missing entry and a duplicated one both fail
    // here.
    if (items.size() != 1) {
        qWarning("%s is not offered once", qPrintable(text));
        return false;
    }
    // Scrolling comes first, since the rectangle is in viewport coordinates and a click outside
    // the visible part would miss. The point is worked out before the clicks, because a choice
    // refills the list and leaves these indexes stale.
    list->scrollTo(items.first());
    // An item view takes a double-click on the item its press landed on.
    const QPoint at = list->visualRect(items.first()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    return true;
}

// Runs from a timer inside the window's modal loop, while the consultation is held up in Run. It
// walks through one choice, starts over, narrows to a single car, reads it, confirms and closes.
void TForm8Test::Drive() {
    auto* form = qobject_cast<vornik::ui::TForm8*>(QApplication::activeModalWidget());
    // Whatever fails below, the window closes, so the consultation returns.
    struct Closer {
        // The destructor also runs when a QVERIFY returns early. It does nothing when the cast
        // gave null or the window is already closed.
        vornik::ui::TForm8* form;
        ~Closer() {
            if (form && form->isVisible()) form->reject();
        }
    } closer{form};
    QVERIFY2(form, "the loader window is the active modal window");
    QCOMPARE(form->windowTitle(), QStringLiteral("Загрузка фрейма из базы данных"));
    auto edit = [&](const char* name) { return form->findChild<QLineEdit*>(QString::fromLatin1(name)); };
    auto* list = form->findChild<QListView*>(QStringLiteral("ListBox1"));
    auto* memo = form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    auto* read = form->findChild<QPushButton*>(QStringLiteral("Button2"));
    auto* ok = form->findChild<QPushButton*>(QStringLiteral("Button3"));
    auto* cancel = form->findChild<QPushButton*>(QStringLiteral("Button4"));
    auto* close = form->findChild<QPushButton*>(QStringLiteral("Button1"));
    // The controls are found by object name, and findChild gives null for a renamed one. They are
    // checked together here, before any is used.
    QVERIFY(list && memo && read && ok && cancel && close && edit("Edit1") && edit("Edit4"));
    QCOMPARE(read->text(), QStringLiteral("&Читать параметры из БД"));
    // Each button of the window has a letter of its own for Alt, the underline the only change.
    QSet<QKeySequence> letters;
    for (QPushButton* b : form->findChildren<QPushButton*>()) {
        // The mnemonic is the Alt combination made from the letter after "&". It is empty when the
        // text has none, and the set catches two buttons sharing one.
        const QKeySequence letter = QKeySequence::mnemonic(b->text());
        QVERIFY2(!letter.isEmpty() && !letters.contains(letter), qPrintable(b->text()));
        letters.insert(letter);
    }
    QCOMPARE(edit("Edit5")->text(), QStringLiteral("автомобиль"));
    QCOMPARE(edit("Edit6")->text(), QStringLiteral("возраст"));
    // The first statements run once the window is up.
    QTRY_COMPARE(edit("Edit1")->text(), QStringLiteral("марка"));
    QCOMPARE(edit("Edit2")->text(), QStringLiteral("автомобиль"));
    // 36 is the number of rows still matching, while the list offers the 6 different makes among
    // them.
    QCOMPARE(edit("Edit3")->text(), QStringLiteral("36"));
    // With nothing chosen yet there is no WHERE part, and the text ends in a blank. The comparison
    // is exact, so that blank counts.
    QCOMPARE(edit("Edit4")->text(), QStringLiteral("SELECT \"make\" FROM cars "));
    QCOMPARE(list->model()->rowCount(), 6);

    QVERIFY(Pick(list, QStringLiteral("Лада")));
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("модель"));
    QCOMPARE(list->model()->rowCount(), 4);
    // "Отмена" starts over.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("марка"));
    QCOMPARE(list->model()->rowCount(), 6);

    QVERIFY(Pick(list, QStringLiteral("Kia")));
    QVERIFY(Pick(list, QStringLiteral("Rio")));
    // Each choice adds one condition joined by AND, and the column selected moves on to the next
    // parameter.
    QCOMPARE(edit("Edit4")->text(), QStringLiteral("SELECT \"year\" FROM cars WHERE \"make\"='Kia' AND \"model\"='Rio'"));
    QVERIFY(Pick(list, QStringLiteral("2019")));
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("Все параметры просмотрены"));
    QCOMPARE(list->model()->rowCount(), 0);

    QTest::mouseClick(read, Qt::LeftButton);
    // The age is a computed slot: 5 is 2024 less the chosen year, 2019.
    QVERIFY2(memo->toPlainText().contains(QStringLiteral("возраст : = 5")), qPrintable(memo->toPlainText()));
    QVERIFY2(memo->toPlainText().contains(QStringLiteral("расход :  =  6,4")), qPrintable(memo->toPlainText()));
    QTest::mouseClick(ok, Qt::LeftButton);
    // Once OK has taken the values over, neither confirming again nor starting over is offered;
    // closing remains.
    QVERIFY(!ok->isEnabled());
    QVERIFY(!cancel->isEnabled());
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    driven_ = true;
}

void TForm8Test::aConsultationFillsTheFrameFromTheTableThroughTheWindow() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The test works on copies, because OK writes a fact file next to the knowledge base and the
    // examples must stay as they are.
    for (const char* f : {"autoshop.klb", "autoshop.sqlite"})
        QVERIFY(QFile::copy(QStringLiteral(VORNIK_EXAMPLES_DIR "/") + QLatin1String(f), dir.filePath(QLatin1String(f))));
    const QString settings = dir.filePath(QStringLiteral("databases.ini"));  // none: the SQLite file answers

    WindowUI front;
    // A fixed clock keeps the consultation independent of the day the test runs.
    common::FixedClock clock{common::DateTime{2024, 3, 5, 14, 7, 9}};
    vornik::ShellState state(front, clock);
    state.KBFileName = Cp(dir.filePath(QStringLiteral("autoshop.klb")));
    vornik::LoadKnowledgeFile(state, state.KBFileName);
    QVERIFY(front.Boxes.empty());
    vornik::db::QtConnector connector(settings.toStdString());
    vornik::ui::TForm8 form(state, connector);
    front.Form = &form;
    vornik::TEngine engine(state);

    // Queued before the search because the search does not return until the window closes. The
    // callback waits for an event loop, which the modal window provides.
    QTimer::singleShot(0, this, [this] { Drive(); });
    QVERIFY(vornik::RunCommand(front, [&] { engine.Solution_Search(); }));
    QTRY_VERIFY(driven_);

    QCOMPARE(front.Loads, 1);
    QStringList solutions;
    for (const std::string& line : front.Solutions) solutions << Q(line);
    QVERIFY2(solutions.contains(QStringLiteral("совет = подходит с уверенностью 100 %")), qPrintable(solutions.join('\n')));
    int car = -1;
    // The search for the goal succeeding is not enough: the frame must also be among the facts,
    // with its 6 slots filled.
    QVERIFY2(state.FactBase.Facts.Find(Cp(QStringLiteral("автомобиль")), car), "OK put the loaded frame in the fact base");
    QCOMPARE(state.FactBase.Facts.Items(car)->Slots.Count(), 6);
}

namespace {

// A window over the example's table, in a folder of its own; slow adds a view that takes
// minutes to read, and the knowledge base then reads it.
struct Window {
    // Members are destroyed in reverse order, so the folder goes last, after the form, the
    // connector and the state that use its files. For the same reason front and clock stand before
    // state, which is built on them.
    QTemporaryDir dir;
    vornik::RecordingUI front;
    common::FixedClock clock{common::DateTime{2024, 3, 5, 14, 7, 9}};
    std::unique_ptr<vornik::ShellState> state;
    std::unique_ptr<vornik::db::QtConnector> connector;
    std::unique_ptr<vornik::ui::TForm8> form;

    // Returns false at the first step that fails, so callers wrap it in QVERIFY. The state,
    // connector and form are created here because the files must be in place first.
    bool Make(bool slow) {
        if (!dir.isValid()) return false;
        for (const char* f : {"autoshop.klb", "autoshop.sqlite"})
            if (!QFile::copy(QStringLiteral(VORNIK_EXAMPLES_DIR "/") + QLatin1String(f), dir.filePath(QLatin1String(f))))
                return false;
        if (slow) {
            {
                // A named connection leaves the default one alone. The inner block ends the lives
                // of the database handle and the query before removeDatabase, which otherwise
                // complains that the connection is still in use.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make-slow"));
                db.setDatabaseName(dir.filePath(QStringLiteral("autoshop.sqlite")));
                if (!db.open()) return false;
                QSqlQuery q(db);
                // The subquery must count to 4000000000 before it yields its one row. Joined with
                // that single row, the view has the same columns and rows as cars and differs only
                // in the time it takes.
                if (!q.exec(QStringLiteral(
                        "CREATE VIEW slow AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
                        "4000000000) SELECT cars.* FROM cars, (SELECT count(*) FROM c)"))) {
                    qWarning("%s", qPrintable(q.lastError().text()));
                    return false;
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("make-slow"));
            QFile kb(dir.filePath(QStringLiteral("autoshop.klb")));
            if (!kb.open(QIODevice::ReadOnly)) return false;
            QByteArray text = kb.readAll();
            kb.close();
            // Done on the raw bytes: the text replaced is plain ASCII, so the Cyrillic around it
            // needs no decoding and is written back unchanged.
            text.replace("table: (cars)", "table: (slow)");
            if (!kb.open(QIODevice::WriteOnly | QIODevice::Truncate) || kb.write(text) != text.size()) return false;
            kb.close();
        }
        state = std::make_unique<vornik::ShellState>(front, clock);
        state->KBFileName = Cp(dir.filePath(QStringLiteral("autoshop.klb")));
        vornik::LoadKnowledgeFile(*state, state->KBFileName);
        if (!front.Boxes.empty()) return false;
        connector = std::make_unique<vornik::db::QtConnector>(dir.filePath(QStringLiteral("databases.ini")).toStdString());
        form = std::make_unique<vornik::ui::TForm8>(*state, *connector);
        return true;
    }
    template <class T>
    T* Child(const char* name) {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    // Runs the window for the price of a car; drive acts on it once it is up.
    DatabaseResult Run(std::function<void()> drive) {
        // The form is the timer's context, so the callback is dropped if the form is destroyed
        // first. Run blocks, so the callback must be queued before it.
        QTimer::singleShot(0, form.get(), [this, drive] {
            drive();
            // Closes the window when drive left it open, for example after a failed check returned
            // early; otherwise Run would not return. It is not rejected while a statement is still
            // being waited for.
            if (form->isVisible() && !form->Waiting()) form->reject();
        });
        return form->Run({Cp(QStringLiteral("автомобиль")), Cp(QStringLiteral("возраст"))});
    }
};

}  // namespace

void TForm8Test::enterOnAnEntryChoosesIt() {
    Window w;
    QVERIFY(w.Make(false));
    // QVERIFY inside the lambda leaves only the lambda. The flag, set at its end, shows that the
    // callback both ran and got through.
    bool driven = false;
    w.Run([&] {
        auto* list = w.Child<QListView>("ListBox1");
        auto* edit1 = w.Child<QLineEdit>("Edit1");
        QTRY_COMPARE(edit1->text(), QStringLiteral("марка"));
        const QModelIndexList kia =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Kia"), 1, Qt::MatchExactly);
        QCOMPARE(kia.size(), 1);
        // Enter acts on the current entry, so the entry is made current first. The checks after
        // the key press expect the same step forward as a double-click gives.
        list->setCurrentIndex(kia.first());
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(edit1->text(), QStringLiteral("модель"));
        QCOMPARE(w.Child<QLineEdit>("Edit4")->text(), QStringLiteral("SELECT \"model\" FROM cars WHERE \"make\"='Kia'"));
        driven = true;
    });
    QVERIFY(driven);
}

void TForm8Test::theListIsFilledOncePerChange() {
    Window w;
    QVERIFY(w.Make(false));
    bool driven = false;
    w.Run([&] {
        auto* list = w.Child<QListView>("ListBox1");
        auto* edit1 = w.Child<QLineEdit>("Edit1");
        QTRY_COMPARE(edit1->text(), QStringLiteral("марка"));
        int fills = 0;
        // Connected after the first values are in, so the initial fill is not counted. A model
        // reset is what counts as one fill.
        connect(list->model(), &QAbstractItemModel::modelReset, w.form.get(), [&] { ++fills; });
        // Each step, and how many times it fills the list: only a step that changes it does.
        const struct {
            const char* Name;
            std::function<void()> Act;
            int Fills;
        } steps[] = {
            {"OK with nothing chosen", [&] { QTest::mouseClick(w.Child<QPushButton>("Button3"), Qt::LeftButton); }, 0},
            {"reading the record", [&] { QTest::mouseClick(w.Child<QPushButton>("Button2"), Qt::LeftButton); }, 0},
            {"the parameter's column shown", [&] { QTest::mouseClick(edit1, Qt::LeftButton); }, 1},
            {"its values back", [&] { QTest::mouseClick(edit1, Qt::LeftButton); }, 1},
            {"a choice", [&] { QVERIFY(Pick(list, QStringLiteral("Kia"))); }, 1},
        };
        // The steps run in order on one window and build on each other: the second click on Edit1
        // undoes the first, so the choice at the end finds the makes in the list again.
        for (const auto& step : steps) {
            fills = 0;
            step.Act();
            // This also catches a choice that failed: the QVERIFY inside that step leaves only its
            // own lambda, and the count would then be 0 instead of 1.
            QVERIFY2(fills == step.Fills, qPrintable(QStringLiteral("%1: %2 fills").arg(QLatin1String(step.Name)).arg(fills)));
        }
        QCOMPARE(edit1->text(), QStringLiteral("модель"));
        QCOMPARE(list->model()->rowCount(), 3);
        driven = true;
    });
    QVERIFY(driven);
}

void TForm8Test::aSlowStatementShowsTheBusyStateAndIsStopped() {
    Window w;
    QVERIFY(w.Make(true));
    auto* stop = w.Child<QPushButton>("Button5");
    auto* list = w.Child<QListView>("ListBox1");
    auto* status = w.Child<QLabel>("Label6");
    QVERIFY(stop && list && status);
    QCOMPARE(stop->text(), QStringLiteral("&Прервать"));
    // The statement runs inside the window's own wait, so the steps are taken from a timer
    // that fires there: once busy, stop; once stopped, close.
    bool sawBusy = false, busyDisabled = false, stopped = false;
    // The timer's callback only records what it sees, and the checks follow after Run returns. A
    // failed QVERIFY inside the callback would leave the callback and not the test.
    QString busyText, stoppedText, rows;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        // First stage: the stop button is visible only while a statement runs. The flags make each
        // stage happen once, however often the timer fires.
        if (!sawBusy && stop->isVisible()) {
            sawBusy = true;
            busyDisabled = w.form->Waiting() && !list->isEnabled() && !w.Child<QPushButton>("Button2")->isEnabled();
            busyText = status->text();
            QTest::mouseClick(stop, Qt::LeftButton);
        } else if (sawBusy && !stopped && !w.form->Waiting() && w.form->isVisible()) {
            stopped = true;
            stoppedText = status->text();
            rows = w.Child<QLineEdit>("Edit3")->text();
            // The added words make the later comparison of the status text fail, and the failure
            // then shows the reason.
            if (stop->isVisible() || !list->isEnabled()) stoppedText += QStringLiteral(" (still busy)");
            w.form->reject();
        }
    });
    // Started before Run, which does not return until the second stage rejects the window.
    poll.start();
    QTimer::singleShot(60000, w.form.get(), [&] {
        // Never reached when the stop works; the test then fails instead of hanging.
        if (w.form->isVisible() && !w.form->Waiting()) w.form->reject();
    });
    w.form->Run({Cp(QStringLiteral("автомобиль")), Cp(QStringLiteral("возраст"))});
    poll.stop();
    QVERIFY2(sawBusy, "the busy state was shown");
    QVERIFY2(busyDisabled, "the window's controls wait while busy");
    QCOMPARE(busyText, QStringLiteral("Запрос к базе данных выполняется..."));
    QVERIFY(stopped);
    QCOMPARE(stoppedText, QStringLiteral("Запрос прерван пользователем"));
    // A stopped statement gives no count, so the field shows -1 and not a leftover number.
    QCOMPARE(rows, QStringLiteral("-1"));
    // A stop the user asked for is reported in the status line alone; a message box would treat it
    // as an error.
    QVERIFY(w.front.Boxes.empty());
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TForm8Test)
#include "tform8_test.moc"
