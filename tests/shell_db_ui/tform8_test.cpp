// One consultation of the example knowledge base in which derivation opens the loader window;
// the window is driven by its controls' names from a queued callback.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "common/cp1251.h"
#include "shell/db/QtDatabase.h"
#include "shell/engine/Engine.h"
#include "shell/model/RecordingUI.h"
#include "shell/model/ShellState.h"
#include "shell/ui/TForm8.h"

namespace {

using vornik::DatabaseRequest;
using vornik::DatabaseResult;

std::string Cp(const QString& s) { return common::Utf8ToCp1251Lossy(s.toUtf8().toStdString()); }
QString Q(const std::string& cp) { return QString::fromUtf8(common::Cp1251ToUtf8(cp)); }

// The shell's front end for this test: everything recorded, the loader in its window.
class WindowUI : public vornik::RecordingUI {
public:
    vornik::ui::TForm8* Form = nullptr;
    int Loads = 0;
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

private:
    void Drive();
    bool Pick(QListView* list, const QString& text);
    bool driven_ = false;
};

bool TForm8Test::Pick(QListView* list, const QString& text) {
    const QModelIndexList items =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, -1, Qt::MatchExactly);
    if (items.size() != 1) {
        qWarning("%s is not offered once", qPrintable(text));
        return false;
    }
    list->scrollTo(items.first());
    // An item view takes a double-click on the item its press landed on.
    const QPoint at = list->visualRect(items.first()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    return true;
}

void TForm8Test::Drive() {
    auto* form = qobject_cast<vornik::ui::TForm8*>(QApplication::activeModalWidget());
    // Whatever fails below, the window closes, so the consultation returns.
    struct Closer {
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
    QVERIFY(list && memo && read && ok && cancel && close && edit("Edit1") && edit("Edit4"));
    QCOMPARE(read->text(), QStringLiteral("Читать параметры из БД"));
    QCOMPARE(edit("Edit5")->text(), QStringLiteral("автомобиль"));
    QCOMPARE(edit("Edit6")->text(), QStringLiteral("возраст"));
    // The first statements run once the window is up.
    QTRY_COMPARE(edit("Edit1")->text(), QStringLiteral("марка"));
    QCOMPARE(edit("Edit2")->text(), QStringLiteral("автомобиль"));
    QCOMPARE(edit("Edit3")->text(), QStringLiteral("6"));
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
    QCOMPARE(edit("Edit4")->text(), QStringLiteral("SELECT \"year\" FROM cars WHERE \"make\"='Kia' AND \"model\"='Rio'"));
    QVERIFY(Pick(list, QStringLiteral("2019")));
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("Все параметры просмотрены"));
    QCOMPARE(list->model()->rowCount(), 0);

    QTest::mouseClick(read, Qt::LeftButton);
    QVERIFY2(memo->toPlainText().contains(QStringLiteral("возраст : = 5")), qPrintable(memo->toPlainText()));
    QVERIFY2(memo->toPlainText().contains(QStringLiteral("расход :  =  6,4")), qPrintable(memo->toPlainText()));
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!ok->isEnabled());
    QVERIFY(!cancel->isEnabled());
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    driven_ = true;
}

void TForm8Test::aConsultationFillsTheFrameFromTheTableThroughTheWindow() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* f : {"autoshop.klb", "autoshop.sqlite"})
        QVERIFY(QFile::copy(QStringLiteral(VORNIK_EXAMPLES_DIR "/") + QLatin1String(f), dir.filePath(QLatin1String(f))));
    const QString settings = dir.filePath(QStringLiteral("databases.ini"));  // none: the SQLite file answers

    WindowUI front;
    common::FixedClock clock{common::DateTime{2024, 3, 5, 14, 7, 9}};
    vornik::ShellState state(front, clock);
    state.KBFileName = Cp(dir.filePath(QStringLiteral("autoshop.klb")));
    vornik::LoadKnowledgeFile(state, state.KBFileName);
    QVERIFY(front.Boxes.empty());
    vornik::db::QtConnector connector(settings.toStdString());
    vornik::ui::TForm8 form(state, connector);
    front.Form = &form;
    vornik::TEngine engine(state);

    QTimer::singleShot(0, this, [this] { Drive(); });
    QVERIFY(vornik::RunCommand(front, [&] { engine.Solution_Search(); }));
    QTRY_VERIFY(driven_);

    QCOMPARE(front.Loads, 1);
    QStringList solutions;
    for (const std::string& line : front.Solutions) solutions << Q(line);
    QVERIFY2(solutions.contains(QStringLiteral("совет = подходит с уверенностью 100 %")), qPrintable(solutions.join('\n')));
    int car = -1;
    QVERIFY2(state.FactBase.Facts.Find(Cp(QStringLiteral("автомобиль")), car), "OK put the loaded frame in the fact base");
    QCOMPARE(state.FactBase.Facts.Items(car)->Slots.Count(), 6);
}

QTEST_MAIN(TForm8Test)
#include "tform8_test.moc"
