// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's loader: answer lines as loader actions, and the example knowledge base
// consulted by the vornik program's scripted run, from its SQLite file and, by the settings
// alone, from PostgreSQL.
#include "DbFixture.h"

#include <algorithm>
#include <sstream>

#include "common/files.h"
#include "shell/console/Console.h"
#include "shell/console/ConsoleDatabase.h"

namespace vornik::testing {
namespace {

using Kind = db::LoaderChoice::Kind;

// Covers how a typed line is read against the list on screen. A line may be an entry's number, an
// entry's text or the name of a button, and the list is tried before the buttons: the entry "OK"
// in Latin letters is chosen with index 2, while "ок" in Cyrillic letters presses the button.
TEST(LoaderAnswer, AnswerLinesAreLoaderActions) {
    db::LoaderScreen screen;
    screen.ListBox1 = {Cp("Лада"), "Kia", "OK"};
    struct Case {
        const char* Answer;
        // Empty when the line must be refused. Index is -1 for actions that pick no list entry.
        std::optional<Kind> Action;
        int Index;
    };
    // Typed numbers count from 1 and indexes from 0, so "2" gives 1, and "4" is refused because
    // the list has three entries. Case and surrounding spaces do not matter: " лада " finds "Лада"
    // at 0. An empty line closes the window.
    const std::vector<Case> cases = {
        {"2", Kind::Choose, 1},        {" лада ", Kind::Choose, 0},   {"OK", Kind::Choose, 2},
        {"Ч", Kind::Read, -1},         {"читать параметры из бд", Kind::Read, -1},
        {"ок", Kind::Ok, -1},          {"Отмена", Kind::Cancel, -1},  {"", Kind::Close, -1},
        {"закрыть", Kind::Close, -1},  {"4", std::nullopt, -1},       {"Volvo", std::nullopt, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Answer);
        std::string message;
        const auto choice = console::InterpretLoaderAnswer(screen, Cp(c.Answer), message);
        // ASSERT leaves the test on a mismatch, so the dereferences of choice and c.Action further
        // down have a value behind them.
        ASSERT_EQ(choice.has_value(), c.Action.has_value()) << U(message);
        if (!choice) {
            EXPECT_NE(U(message).find("Нет такого значения в списке"), std::string::npos) << U(message);
            continue;
        }
        EXPECT_EQ(choice->Action, *c.Action);
        EXPECT_EQ(choice->Index, c.Index);
    }
    // With the list empty, "ok" can no longer match an entry and reaches the button, which is
    // disabled. The message then names the command as unavailable and repeats the line as typed.
    screen.ListBox1.clear();
    screen.Button3Enabled = false;
    std::string message;
    EXPECT_FALSE(console::InterpretLoaderAnswer(screen, "ok", message).has_value()) << "OK was already pressed";
    EXPECT_EQ(U(message), "Команда недоступна: ok");
}

TEST(LoaderAnswer, TheScreensNoteIsPrintedUnderTheRowCount) {
    db::LoaderScreen screen;
    screen.Edit3 = "2";
    screen.Status = Cp("Запрос прерван пользователем");
    const std::vector<std::string> lines = U(console::LoaderScreenLines(screen));
    const auto at = std::find(lines.begin(), lines.end(), "Прочитано: 2");
    ASSERT_NE(at, lines.end());
    // Guards the read of at[1] when the row count is the last line.
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(at[1], "Запрос прерван пользователем");
}

class ExampleTest : public DbTest {
protected:
    // The example beside its database in the test's folder; for PostgreSQL the table goes to a
    // database of its own and the settings name it.
    std::string Prepare() {
        // Copies are used because the run writes autoshop.dtb beside the knowledge base, which
        // must not end up in the examples folder.
        const std::filesystem::path examples = VORNIK_EXAMPLES_DIR;
        for (const char* f : {"autoshop.klb", "autoshop.sqlite", "autoshop-answers.txt"})
            std::filesystem::copy_file(examples / f, dir_ / f);
        if (GetParam() == Backend::PostgreSQL) {
            const std::string database = "autoshop_" + table_;
            Exec("CREATE DATABASE " + database);
            // Set after the CREATE statement so that TearDown knows what to drop; on SQLite it
            // stays empty.
            created_ = database;
            {
                // A PostgreSQL session belongs to one database, so filling the new one takes a
                // second connection.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin_ + "-example");
                db.setHostName(QString::fromUtf8(Env("VORNIK_PG_HOST")));
                db.setPort(std::atoi(Env("VORNIK_PG_PORT")));
                db.setUserName(QString::fromUtf8(Env("VORNIK_PG_USER")));
                db.setDatabaseName(QString::fromStdString(database));
                EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
                std::string sql;
                EXPECT_TRUE(common::ReadFileBytes((examples / "autoshop.sql").string(), sql));
                std::string body;
                std::istringstream lines(sql);
                // Lines that start with -- are dropped before the split, since a semicolon inside
                // a comment would cut a statement in two. The split does not look at quotes, so
                // the script must have no semicolon inside a text value, and text after the last
                // semicolon is not run.
                for (std::string line; std::getline(lines, line);)
                    if (line.rfind("--", 0) != 0) body += line + "\n";
                for (std::size_t at; (at = body.find(';')) != std::string::npos; body.erase(0, at + 1)) {
                    QSqlQuery q(db);
                    EXPECT_TRUE(q.exec(QString::fromUtf8(body.substr(0, at)))) << q.lastError().text().toStdString();
                }
                // The SQLite file stays beside the knowledge base; a changed value shows which
                // database answered.
                QSqlQuery q(db);
                EXPECT_TRUE(q.exec(QStringLiteral("UPDATE cars SET fuel = 6.1 WHERE model = 'Rio' AND year = 2019")));
                db.close();
            }
            // The connection has to be gone by the time of DROP DATABASE, which PostgreSQL refuses
            // while a session is connected to that database.
            QSqlDatabase::removeDatabase(admin_ + "-example");
            std::ofstream(settings_) << "[autoshop]\ndriver=QPSQL\nhost=" << Env("VORNIK_PG_HOST")
                                     << "\nport=" << Env("VORNIK_PG_PORT") << "\nuser=" << Env("VORNIK_PG_USER")
                                     << "\ndatabase=" << database << "\n";
        }
        return (dir_ / "autoshop.klb").string();
    }

    void TearDown() override {
        // Exec belongs to the fixture, so the extra database is dropped before the base class
        // takes the fixture down.
        if (!created_.empty()) Exec("DROP DATABASE IF EXISTS " + created_);
        DbTest::TearDown();
    }

    std::string created_;
};

TEST_P(ExampleTest, TheExampleConsultsWithValuesFromItsDatabase) {
    const std::string klb = Prepare();
    // Stays empty: the answers come from the file given with --answers.
    std::istringstream in;
    std::ostringstream out, err;
    // A fixed date keeps results that depend on it the same on each run; the 5 expected below for
    // возраст equals 2024 - 2019.
    common::FixedClock fixed{common::DateTime{2024, 3, 5, 14, 7, 9}};
    console::DesktopOpener opener;
    console::Environment env{fixed, common::Locale{}, opener};
    db::QtConnector databases(settings_);
    // The environment holds a pointer, so the connector must live until RunVornik returns.
    env.Databases = &databases;
    const int status = console::RunVornik({"--console", klb, "--goal", "совет", "--answers",
                                           (dir_ / "autoshop-answers.txt").string()},
                                          in, out, err, env);
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_NE(out.str().find("совет = подходит с уверенностью 100 %"), std::string::npos) << out.str() << err.str();
    EXPECT_NE(err.str().find("SQL: SELECT \"make\" FROM cars "), std::string::npos) << err.str();
    // The UPDATE in Prepare set 6.1 in PostgreSQL while the SQLite file keeps 6.4, so this number
    // tells which database answered. Values are shown with a decimal comma.
    const std::string fuel = GetParam() == Backend::PostgreSQL ? "6,1" : "6,4";
    EXPECT_NE(err.str().find("  расход :  =  " + fuel), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("  возраст : = 5"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("Ошибка"), std::string::npos) << err.str();
    std::string dtb;
    ASSERT_TRUE(common::ReadFileBytes((dir_ / "autoshop.dtb").string(), dtb));
    EXPECT_NE(U(dtb).find("модель:(Rio)"), std::string::npos) << U(dtb);
}

INSTANTIATE_TEST_SUITE_P(Backends, ExampleTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

}  // namespace
}  // namespace vornik::testing
