// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh shell state, folder and table per test, against a real SQLite file beside the
// knowledge base or a real PostgreSQL server (the one scripts/with-postgres starts). The
// connector reads only the test's own settings file, never the user's.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/cp1251.h"
#include "shell/db/LoadFr.h"
#include "shell/db/QtDatabase.h"
#include "tests/support/RecordingUI.h"
#include "shell/model/ShellState.h"
#include "tests/support/TempFolder.h"

namespace vornik::testing {

// Gives a database test a filled table, a loaded knowledge base and a frame loader to drive. SetUp
// creates the table through the test's own admin connection; the test then calls Load, and after
// it Open, Choose and Press act on the loader while the short accessors read back its state. Load
// has to come first, because the others dereference the loader. The loader's traffic passes
// through a counting wrapper, but admin statements go straight to Qt and are not counted. Tests
// write UTF-8 while the shell works in cp1251, so the helpers convert at that border.
inline std::string Cp(std::string_view utf8) { return common::Utf8ToCp1251Lossy(utf8); }
inline std::string U(std::string_view cp) { return common::Cp1251ToUtf8(cp); }
// Converts a list line by line, so that a whole list can be compared with UTF-8 literals.
inline std::vector<std::string> U(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(U(l));
    return out;
}

enum class Backend { SQLite, PostgreSQL };

// The connector the loader is given, counting what reaches the database through it: the
// connections opened and the statements run on them (the catalogue's own look-ups apart).
class CountingConnector : public db::IConnector {
public:
    // Keeps only a reference, so the wrapped connector must live as long as connections are opened
    // through this one.
    explicit CountingConnector(db::IConnector& inner) : inner_(inner) {}
    int Opens = 0;
    int Statements = 0;
    // The SQL texts as handed to Run, in order; the parameter values are not recorded.
    std::vector<std::string> Texts;
    // Sees each connection as it opens.
    std::function<void(db::IConnection&)> OnOpen;

    std::unique_ptr<db::IConnection> Open(const std::string& name, const std::string& kb, std::string& error,
                                          db::IWaiter* waiter) override {
        // Counted before the attempt, so a failed open is included.
        ++Opens;
        std::unique_ptr<db::IConnection> c = inner_.Open(name, kb, error, waiter);
        if (!c) return nullptr;
        // The hook receives the bare inner connection, so statements it runs there are not
        // counted.
        if (OnOpen) OnOpen(*c);
        return std::make_unique<Counted>(std::move(c), *this);
    }

private:
    // Passes each call on to the real connection and counts only Run. It writes into its owner, so
    // the CountingConnector has to outlive the connections it hands out.
    class Counted : public db::IConnection {
    public:
        Counted(std::unique_ptr<db::IConnection> c, CountingConnector& owner) : c_(std::move(c)), owner_(owner) {}
        db::Dialect Kind() const override { return c_->Kind(); }
        bool Run(const std::string& sql, const std::vector<std::string>& params, const db::RowVisitor& onRow,
                 std::string& error) override {
            // Counted before it runs, so a statement that fails is in the count and in the texts
            // too.
            ++owner_.Statements;
            owner_.Texts.push_back(sql);
            return c_->Run(sql, params, onRow, error);
        }
        bool Tables(std::vector<db::TableEntry>& t, std::string& error) override { return c_->Tables(t, error); }
        bool Columns(const db::TableEntry& t, std::vector<std::string>& c, std::string& error) override {
            return c_->Columns(t, c, error);
        }
        bool ReadOnly(bool& readOnly, std::string& error) override { return c_->ReadOnly(readOnly, error); }
        bool Cancelled() const override { return c_->Cancelled(); }
        bool Broken() const override { return c_->Broken(); }

    private:
        std::unique_ptr<db::IConnection> c_;
        CountingConnector& owner_;
    };
    db::IConnector& inner_;
};

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

// Treats a variable that is set but empty like one that is not set.
inline const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// The rows every test starts from; a make with a single quote in it, and numbers of both kinds.
struct Car {
    const char* Make;
    const char* Model;
    int Year;
    int Price;
    double Fuel;
};
// The rows let a choice narrow step by step: Ford leaves three of the six, Focus leaves two, and
// only the year tells those two apart.
inline const std::vector<Car>& Cars() {
    static const std::vector<Car> cars = {
        {"Ford", "Focus", 2015, 900000, 6.5},   {"Ford", "Focus", 2018, 1200000, 6.2},
        {"Ford", "Mondeo", 2016, 1500000, 7.5}, {"Lada", "Vesta", 2020, 1100000, 7.1},
        {"Lada", "Niva", 2019, 850000, 9.8},    {"O'Neil", "Cab", 2010, 300000, 12.25},
    };
    return cars;
}

class DbTest : public ::testing::TestWithParam<Backend> {
protected:
    static void SetUpTestSuite() {
        // Qt's SQL drivers need an application object, and a process may have only one, so it is
        // made just when none exists yet.
        if (!QCoreApplication::instance()) {
            // Static, because QCoreApplication keeps references to argc and argv for its whole
            // life.
            static int argc = 1;
            static char name[] = "shell_db_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }

    void SetUp() override {
        static std::atomic<int> counter{0};
        const int n = counter++;
        folder_ = std::make_unique<testsupport::TempFolder>("vornik_db");
        dir_ = folder_->Dir();
        // The process id separates test processes that share one server and the counter separates
        // tests within a process, for example cars_4711_0 and cars_4711_1.
        table_ = "cars_" + std::to_string(::getpid()) + "_" + std::to_string(n);
        settings_ = (dir_ / "databases.ini").string();
        // Qt keeps connection names in one process-wide list, so each test needs its own.
        admin_ = QStringLiteral("admin-%1").arg(n);
        std::ofstream settings(settings_);
        if (GetParam() == Backend::PostgreSQL) {
            const char* host = Env("VORNIK_PG_HOST");
            const char* port = Env("VORNIK_PG_PORT");
            const char* user = Env("VORNIK_PG_USER");
            const char* database = Env("VORNIK_PG_DATABASE");
            if (!host || !port || !user || !database) {
                const char* require = Env("VORNIK_REQUIRE_POSTGRES");
                // Only the exact value "1" turns a missing server from a skip into a failure.
                if (require && std::string(require) == "1")
                    FAIL() << "PostgreSQL is required (VORNIK_REQUIRE_POSTGRES=1) but VORNIK_PG_HOST, VORNIK_PG_PORT, "
                              "VORNIK_PG_USER and VORNIK_PG_DATABASE are not all set";
                GTEST_SKIP() << "no PostgreSQL server: run the tests through scripts/with-postgres (scripts/test "
                                "does) to include them";
            }
            // No password here: the server's password comes from PGPASSFILE. A password key in
            // the settings must be ignored, so a wrong one is written to prove it.
            settings << "[shop]\ndriver=QPSQL\nhost=" << host << "\nport=" << port << "\nuser=" << user
                     << "\ndatabase=" << database << "\npassword=wrong\n";
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin_);
            db.setHostName(QString::fromUtf8(host));
            db.setPort(std::atoi(port));
            db.setUserName(QString::fromUtf8(user));
            db.setDatabaseName(QString::fromUtf8(database));
            ASSERT_TRUE(db.open()) << "cannot reach PostgreSQL: " << db.lastError().text().toStdString();
        } else {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), admin_);
            // The settings file stays empty for SQLite; the database lies in the same folder as
            // the knowledge base that Load writes.
            db.setDatabaseName(QString::fromStdString((dir_ / "shop.sqlite").string()));
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        }
        // Closing flushes the text to disk before the connector is given the file.
        settings.close();
        Exec("CREATE TABLE " + table_ +
             " (make TEXT, model TEXT, year INTEGER, price INTEGER, fuel DOUBLE PRECISION)");
        // Bound parameters carry the quote in O'Neil without any escaping.
        for (const Car& c : Cars())
            Exec("INSERT INTO " + table_ + " (make, model, year, price, fuel) VALUES (?, ?, ?, ?, ?)",
                 {c.Make, c.Model, c.Year, c.Price, c.Fuel});
        connector = std::make_unique<db::QtConnector>(settings_);
        counting = std::make_unique<CountingConnector>(*connector);
    }

    void TearDown() override {
        // The loader goes first because it was built on the state and the counting connector.
        loader.reset();
        state.reset();
        connector.reset();
        counting.reset();
        // SetUp may have skipped or failed before it added the connection, and TearDown runs even
        // then.
        if (QSqlDatabase::contains(admin_)) {
            {
                // The handle lives in a block of its own because Qt wants no QSqlDatabase copy
                // left when removeDatabase is called. The false argument keeps the look-up from
                // opening the connection.
                QSqlDatabase db = QSqlDatabase::database(admin_, false);
                // SQLite needs no drops, since its tables vanish with the folder.
                if (db.isOpen() && GetParam() == Backend::PostgreSQL) {
                    // Views over the test's table go before it.
                    for (auto d = drops_.rbegin(); d != drops_.rend(); ++d) QSqlQuery(db).exec(QString::fromStdString(*d));
                    QSqlQuery(db).exec(QString::fromStdString("DROP TABLE IF EXISTS " + table_));
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(admin_);
        }
        // Removed only after the connection is closed, since the SQLite file lies inside it.
        folder_.reset();
    }

    // Without parameters the text runs directly; otherwise it is prepared and the values are bound
    // to the question marks in order.
    void Exec(const std::string& sql, const std::vector<QVariant>& params = {}) {
        QSqlQuery q(QSqlDatabase::database(admin_, false));
        if (params.empty()) {
            ASSERT_TRUE(q.exec(QString::fromStdString(sql))) << sql << ": " << q.lastError().text().toStdString();
            return;
        }
        ASSERT_TRUE(q.prepare(QString::fromStdString(sql))) << sql << ": " << q.lastError().text().toStdString();
        for (const QVariant& p : params) q.addBindValue(p);
        ASSERT_TRUE(q.exec()) << sql << ": " << q.lastError().text().toStdString();
    }

    // Another table of the test, dropped at its end: name is written into the SQL as given.
    void ExtraTable(const std::string& name, const std::string& columns) {
        // Noted before the table is created; IF EXISTS keeps the drop harmless if the creation
        // fails. TearDown runs the list backwards, so a view made later goes before the table it
        // reads.
        drops_.push_back("DROP TABLE IF EXISTS " + name);
        Exec("CREATE TABLE " + name + " (" + columns + ")");
    }
    void ExtraView(const std::string& name, const std::string& select) {
        drops_.push_back("DROP VIEW IF EXISTS " + name);
        Exec("CREATE VIEW " + name + " AS " + select);
    }
    // The number of rows sql's first column counts, through the test's own connection.
    long long Count(const std::string& sql) {
        QSqlQuery q(QSqlDatabase::database(admin_, false));
        if (!q.exec(QString::fromStdString(sql)) || !q.next()) {
            // A non-fatal failure plus -1, because the fatal assertions cannot be used in a
            // function that returns a value.
            ADD_FAILURE() << sql << ": " << q.lastError().text().toStdString();
            return -1;
        }
        return q.value(0).toLongLong();
    }

    // Loads a knowledge base (UTF-8; "{table}" stands for the test's table) and makes a loader.
    void Load(std::string klbUtf8) {
        // Replaces each occurrence; 7 is the length of "{table}". The loop ends because the
        // table's name never contains the placeholder.
        for (std::size_t at; (at = klbUtf8.find("{table}")) != std::string::npos;) klbUtf8.replace(at, 7, table_);
        const std::string klb = (dir_ / "kb.klb").string();
        std::ofstream(klb, std::ios::binary) << klbUtf8;
        // A second Load replaces the state, so the loader that refers to the old one must go
        // first.
        loader.reset();
        // Leaves only the messages of this load for the check below, which fails on any message at
        // all.
        ui.Boxes.clear();
        state = std::make_unique<ShellState>(ui, clock);
        state->KBFileName = klb;
        LoadKnowledgeFile(*state, klb);
        ASSERT_EQ(U(ui.Boxes), std::vector<std::string>{}) << "the fixture itself should load cleanly";
        loader = std::make_unique<db::TFrameLoader>(*state, *counting);
    }

    bool Open(const std::string& frameUtf8, const std::string& slotUtf8) {
        return loader->Open({Cp(frameUtf8), Cp(slotUtf8)});
    }
    // Double-clicks the offered value with this text.
    void Choose(const std::string& valueUtf8) {
        // The first entry that matches exactly in cp1251 is chosen by its zero-based index. The
        // list is a reference into the loader's live screen, so the method returns right after
        // Apply instead of reading on.
        const auto& list = loader->Screen().ListBox1;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == Cp(valueUtf8)) {
                loader->Apply({db::LoaderChoice::Kind::Choose, static_cast<int>(i)});
                return;
            }
        ADD_FAILURE() << valueUtf8 << " is not offered; the list is " << ::testing::PrintToString(U(list));
    }
    // For choices that do not refer to a list entry; -1 fills the index.
    void Press(db::LoaderChoice::Kind kind) { loader->Apply({kind, -1}); }

    const db::LoaderScreen& Screen() const { return loader->Screen(); }
    std::vector<std::string> Offered() const { return U(Screen().ListBox1); }
    std::vector<std::string> Memo() const { return U(Screen().Memo1); }
    // Taken from the loader's own data, unlike the accessors around it, which read the screen.
    std::string Where() const { return U(loader->DBInfo.WhereClause); }
    std::string Sql() const { return U(Screen().Edit4); }

    std::unique_ptr<testsupport::TempFolder> folder_;
    std::filesystem::path dir_;
    std::string table_, settings_;
    QString admin_;
    // The objects that the state and the loader refer to are declared before them, so destruction
    // in reverse order keeps those references valid.
    common::FixedClock clock{common::DateTime{2024, 3, 5, 14, 7, 9}};
    RecordingUI ui;
    std::unique_ptr<db::QtConnector> connector;
    std::unique_ptr<CountingConnector> counting;
    std::vector<std::string> drops_;
    std::unique_ptr<ShellState> state;
    std::unique_ptr<db::TFrameLoader> loader;
};

// Three parameters to choose, two numbers to read; the source names the columns.
inline const char* kCarsKB = R"(TITLE=Автомобили
COMPANY=Тест
Frame=Цель
  Совет: (по карману; дорого)
EndF
Frame=shop
  table: ({table})
EndF
Frame=Автомобиль
  Марка: (ford; lada; o'neil)
  Модель: (focus; mondeo; vesta; niva; cab)
  Год(численный): (2010; 2015; 2016; 2018; 2019; 2020)
  Цена(численный): ()
  Расход(численный): ()
EndF
Source=Автомобиль
  Parent: shop
  Марка: (make)
  Модель: (model)
  Год: (year)
  Цена(численный): (price)
  Расход(численный): (fuel)
EndS
)";

}  // namespace vornik::testing
