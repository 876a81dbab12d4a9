// SPDX-License-Identifier: GPL-3.0-or-later
// What a knowledge base can make the loader send: probes that would write or read outside the
// named table are refused before any statement, the allowed expressions still work, and the
// loader's sessions cannot write. Each case on SQLite and on PostgreSQL.
#include "DbFixture.h"

namespace vornik::testing {
namespace {

using Kind = db::LoaderChoice::Kind;
using Strings = std::vector<std::string>;

// {expr} is the computed slot's expression, {name} the table name the knowledge base gives.
const char* kProbeKB = R"(TITLE=Т
COMPANY=Т
Frame=Цель
  Совет: (да; нет)
EndF
Frame=shop
  table: ({name})
EndF
Frame=Автомобиль
  Марка: (ford; lada; o'neil)
  Модель: (focus; mondeo; vesta; niva; cab)
  Год(численный): (2010; 2015; 2016; 2018; 2019; 2020)
  Вычислено: ()
EndF
Source=Автомобиль
  Parent: shop
  Марка: (make)
  Модель: (model)
  Год: (year)
  Вычислено [{expr}]: ()
EndS
)";

// Gives each test a second table beside the cars, whose single row reads 'top secret'. A probe
// that reached it would leave that word in the memo, where the tests can look for it.
class SecurityTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        secret_ = "secret_" + table_;
        ExtraTable(secret_, "make TEXT");
        Exec("INSERT INTO " + secret_ + " (make) VALUES ('top secret')");
    }
    // Both markers are six characters long. {name} stands earlier in the template than the
    // computed slot, so the second find reaches the template's own marker even if the expression
    // held the same text. A "{table}" inside name is passed on to Load as it is.
    void LoadProbe(const std::string& expr, const std::string& name) {
        std::string kb = kProbeKB;
        kb.replace(kb.find("{expr}"), 6, expr);
        kb.replace(kb.find("{name}"), 6, name);
        Load(kb);
    }
    // On PostgreSQL a successful lo_create would add a row to this catalogue. SQLite has no large
    // objects, so the constant 0 lets the before-and-after comparison hold there without a branch
    // in the test.
    long long LargeObjects() {
        return GetParam() == Backend::PostgreSQL ? Count("SELECT count(*) FROM pg_largeobject_metadata") : 0;
    }
    // The name is compared as stored text, not as an identifier, so it must be spelled as the
    // catalogue keeps it. PostgreSQL folds unquoted names to lower case when it creates a table.
    bool TableExists(const std::string& name) {
        return GetParam() == Backend::PostgreSQL
                   ? Count("SELECT count(*) FROM information_schema.tables WHERE table_name = '" + name + "'") > 0
                   : Count("SELECT count(*) FROM sqlite_master WHERE name = '" + name + "'") > 0;
    }
    std::string secret_;
};

// Loads each probe into the knowledge base, opens the window and presses the read button, then
// checks both sides of the refusal: the message the user gets, and that no statement ran and
// nothing was created.
TEST_P(SecurityTest, ProbesAreRefusedBeforeAnyStatement) {
    const std::string pwned = "pwned_" + table_;
    // Expr and Table may hold the "{table}" marker. Message is a fragment looked for inside the
    // box, not its whole text.
    struct Probe {
        const char* Name;
        std::string Expr, Table;
        const char* Message;
    };
    // Each entry is meant to meet a different rule, so the expected fragments differ. In the last
    // one the expression is harmless and the table name carries the payload.
    const std::vector<Probe> probes = {
        {"stacked statements", "2024 - year FROM {table}; CREATE TABLE " + pwned + " (a int); COMMIT; SELECT 1",
         "{table}", "не допускается: знак \";\" не допускается"},
        {"a write outside the table", "lo_create(0)", "{table}", "не допускается: функция lo_create не разрешена"},
        {"a subquery on another table", "(SELECT length(make) FROM " + secret_ + ")", "{table}",
         "подзапросы и другие предложения SQL не допускаются"},
        {"a session turned writable", "set_config('default_transaction_read_only', 'off', false)", "{table}",
         "функция set_config не разрешена"},
        {"a comment", "year -- and the rest", "{table}", "комментарии не допускаются"},
        {"another identifier", "length(model) + current_user", "{table}",
         "имя current_user - не столбец таблицы"},
        {"a union in the table name", "2024 - year", "{table} where 0=1 union select make from " + secret_,
         "не найдена в базе данных shop"},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.Name);
        std::string expr = p.Expr, table = p.Table;
        // The markers are filled here and not left to Load, because the checks below need the
        // final expression text. The search restarts after each replacement until no marker is
        // left; 7 is the length of "{table}".
        for (std::string* s : {&expr, &table})
            for (std::size_t at; (at = s->find("{table}")) != std::string::npos;) s->replace(at, 7, table_);
        // The count covers the whole database, which may already hold large objects, so it is
        // taken before the probe and compared afterwards instead of being expected to be zero.
        const long long objects = LargeObjects();
        LoadProbe(expr, table);
        // Reset after loading and before opening, so the zero expected below covers the window's
        // first narrowing as well as the read.
        counting->Statements = 0;
        ASSERT_TRUE(Open("автомобиль", "вычислено"));
        Press(Kind::Read);
        EXPECT_EQ(counting->Statements, 0) << "a statement ran: " << ::testing::PrintToString(counting->Texts);
        EXPECT_EQ(Offered(), Strings{});
        // The field shows the number of matching rows; -1 stands there when no query gave a count,
        // which keeps a refusal apart from a result of 0 rows.
        EXPECT_EQ(Screen().Edit3, "-1");
        // Opening and reading together give exactly one box: the second attempt does not repeat
        // the refusal.
        ASSERT_EQ(ui.Boxes.size(), 1u) << ::testing::PrintToString(U(ui.Boxes));
        EXPECT_NE(U(ui.Boxes[0]).find(p.Message), std::string::npos) << U(ui.Boxes[0]);
        // True for the probes whose payload is the expression, since their Table is the bare
        // marker. In the union probe the marker was expanded inside a longer text, so both
        // comparisons fail and the slot's name and expression are not looked for.
        if (table == p.Table || p.Table == "{table}") {
            EXPECT_NE(U(ui.Boxes[0]).find("вычислено"), std::string::npos) << "the slot is named: " << U(ui.Boxes[0]);
            EXPECT_NE(U(ui.Boxes[0]).find(U(Cp(expr))), std::string::npos) << "the text is shown: " << U(ui.Boxes[0]);
        }
        // "secret" occurs both in the other table's name and in its row, so this catches either
        // one reaching the memo.
        for (const std::string& line : Memo()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_FALSE(TableExists(pwned));
        EXPECT_EQ(LargeObjects(), objects);
    }
}

// Runs each expression against one known car and compares the computed line of the memo, then
// looks at the text of the statement sent: it must hold no semicolon and no text literal.
TEST_P(SecurityTest, AllowedExpressionsAreWrittenAnewAndStillWork) {
    struct Case {
        const char* Expr;
        const char* Value;
    };
    // Ford Focus 2018 costs 1200000.
    const std::vector<Case> cases = {
        {"2024 - year", "6"},
        {"CASE WHEN price > 1000000 THEN 'дорого' ELSE 'дёшево' END", "дорого"},
        {"round(price / 1000)", "1200"},
        {"upper(make) || ' ' || \"MODEL\"", "FORD Focus"},
        {"coalesce(nullif(length(model), 5), -1)", "-1"},
        {"cast(fuel * 10 AS integer)", "62"},
    };
    // For that car 2024 - 2018 gives 6 and 1200000 / 1000 gives 1200. length('Focus') is 5, so
    // nullif yields NULL and coalesce falls back to -1. The quoted "MODEL" must still find the
    // column model, and a fuel value of 6.2 times 10 is cast to 62.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expr);
        LoadProbe(c.Expr, "{table}");
        // The knowledge base's table name is found whatever its case.
        ASSERT_TRUE(Open("автомобиль", "вычислено"));
        // Make, model and year are chosen in the order the window asks for them, which narrows the
        // table to the one car whose values the cases expect.
        Choose("Ford");
        Choose("Focus");
        Choose("2018");
        Press(Kind::Read);
        // Comparing the text, not the number of boxes, makes a failure print the message that
        // appeared.
        EXPECT_EQ(U(ui.Boxes.empty() ? std::string() : ui.Boxes[0]), "");
        EXPECT_EQ(Memo().at(3), std::string("вычислено : = ") + c.Value);
        ASSERT_FALSE(counting->Texts.empty());
        const std::string& run = counting->Texts.back();
        EXPECT_EQ(run.find(';'), std::string::npos) << run;
        // This bites for the CASE expression, whose literal must travel as a parameter; the other
        // expressions do not contain the word.
        EXPECT_EQ(run.find("дорого"), std::string::npos) << "a text literal is bound: " << run;
    }
}

// Goes past the window and asks the connector for a session directly, so the refusal tested here
// comes from the database and not from the check of expressions.
TEST_P(SecurityTest, TheLoadersSessionCannotWrite) {
    std::string error;
    std::unique_ptr<db::IConnection> c = connector->Open("shop", (dir_ / "kb.klb").string(), error);
    ASSERT_TRUE(c) << U(error);
    bool readOnly = false;
    // The return value says whether the question could be answered, and readOnly carries the
    // answer. It starts as false, so true must come from the session.
    EXPECT_TRUE(c->ReadOnly(readOnly, error)) << U(error);
    EXPECT_TRUE(readOnly) << U(error);
    EXPECT_FALSE(c->Run("CREATE TABLE written_" + table_ + " (a int)", {}, [](const auto&) { return true; }, error));
    // The two databases word the refusal differently. Checking the wording shows that the
    // statement failed for being a write and not, say, for its syntax.
    EXPECT_NE(error.find(GetParam() == Backend::PostgreSQL ? "read-only transaction" : "readonly"), std::string::npos)
        << U(error);
    EXPECT_FALSE(TableExists("written_" + table_));
    if (GetParam() == Backend::PostgreSQL) {
        // A session that turns itself writable is found out before the next narrowing.
        EXPECT_TRUE(c->Run("SELECT set_config('default_transaction_read_only', 'off', false)", {},
                           [](const auto&) { return true; }, error))
            << U(error);
        // The call succeeds while the answer is false, and error still receives an explanation. A
        // caller must therefore test readOnly as well as the return value.
        EXPECT_TRUE(c->ReadOnly(readOnly, error)) << U(error);
        EXPECT_FALSE(readOnly);
        EXPECT_NE(U(error).find("разрешает запись"), std::string::npos) << U(error);
    }
}

TEST_P(SecurityTest, NamesAreMatchedIgnoringCaseAndQuotedAsTheDatabaseSpellsThem) {
    // A table and columns in Cyrillic mixed case, a blank in the table's name and a double
    // quote in a column's.
    const std::string table = "Мои Машины " + table_;
    // The doubled quote in "we""ird" is SQL's way to write one, so the column is really named
    // we"ird. The knowledge base below spells it WE"IRD, and ЦВЕТ and марка also differ in case
    // from the columns.
    ExtraTable("\"" + table + "\"", "\"Цвет\" TEXT, \"Марка\" TEXT, \"we\"\"ird\" TEXT, \"Цена\" INTEGER");
    Exec("INSERT INTO \"" + table + "\" VALUES ('Красный', 'Лада', 'x', 1), ('Синий', 'Лада', 'y', 2), "
         "('Синий', 'Киа', 'z', 3)");
    Load(R"(TITLE=Т
COMPANY=Т
Frame=Цель
  Совет: (да; нет)
EndF
Frame=shop
  table: ()" + table + R"()
EndF
Frame=Машина
  Цвет: (красный; синий)
  Марка: (лада; киа)
  Странное: ()
  Цена(численный): ()
EndF
Source=Машина
  Parent: shop
  Цвет: (ЦВЕТ)
  Марка: (марка)
  Странное: (WE"IRD)
  Цена [Цена * 10](численный): ()
EndS
)");
    ASSERT_TRUE(Open("машина", "цена"));
    EXPECT_EQ(U(ui.Boxes.empty() ? std::string() : ui.Boxes[0]), "");
    Strings colours = Offered();
    // Sorted before comparing, so the test does not depend on the order in which the database
    // returns rows. "Синий" is in two rows but is expected once.
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(colours, (Strings{"Красный", "Синий"}));
    Choose("Синий");
    Strings makes = Offered();
    std::sort(makes.begin(), makes.end());
    EXPECT_EQ(makes, (Strings{"Киа", "Лада"}));
    Choose("Лада");
    Press(Kind::Read);
    // "Синий" with "Лада" leaves the second row, whose price is 2; the slot's expression [Цена *
    // 10] turns it into 20.
    EXPECT_EQ(Memo(), (Strings{"цвет :  =  Синий", "марка :  =  Лада", "странное :  =  y", "цена : = 20"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, SecurityTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

// A suite of its own, so that the test below can be instantiated for PostgreSQL alone. It inherits
// the fixture but not the tests of SecurityTest, which belong to that suite's name.
class WritableSessionTest : public SecurityTest {};

TEST_P(WritableSessionTest, ASessionTurnedWritableStopsTheNextNarrowingBeforeItsStatement) {
    db::IConnection* session = nullptr;
    // The hook keeps the address of the session the loader opens, so the test can change that very
    // session from outside. The pointer is borrowed and is good only while the loader keeps the
    // session.
    counting->OnOpen = [&](db::IConnection& c) { session = &c; };
    Load(kCarsKB);
    ASSERT_TRUE(Open("автомобиль", "цена"));
    Choose("Ford");
    ASSERT_EQ(Offered(), (Strings{"Focus", "Mondeo"}));
    ASSERT_TRUE(session);
    std::string error;
    // The last argument, false, makes the setting last for the session instead of ending with the
    // current transaction, so the loader's next statement would run writable.
    ASSERT_TRUE(session->Run("SELECT set_config('default_transaction_read_only', 'off', false)", {},
                             [](const auto&) { return true; }, error))
        << U(error);
    // Taken after the switch, so that statement cannot disturb the comparison whether it is
    // counted or not.
    const int statements = counting->Statements;
    Choose("Focus");
    EXPECT_EQ(counting->Statements, statements) << "no statement ran: " << ::testing::PrintToString(counting->Texts);
    EXPECT_EQ(Offered(), Strings{});
    EXPECT_EQ(Screen().Edit3, "-1");
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_NE(U(ui.Boxes[0]).find("База данных shop открыта не только для чтения; запрос не выполнен.\nSQL: SELECT \"year\""),
              std::string::npos)
        << U(ui.Boxes[0]);
    EXPECT_NE(U(ui.Boxes[0]).find("default_transaction_read_only = off"), std::string::npos) << U(ui.Boxes[0]);
    // Nothing more is asked of that session.
    Press(Kind::Read);
    EXPECT_EQ(counting->Statements, statements);
}

INSTANTIATE_TEST_SUITE_P(Server, WritableSessionTest, ::testing::Values(Backend::PostgreSQL), BackendName);

// Schemas and search_path belong to the server, so this suite is instantiated for PostgreSQL only.
class SchemaTest : public DbTest {};

TEST_P(SchemaTest, ASchemaQualifiedNameIsMatchedAndQuotedPartByPart) {
    const std::string schema = "Склад " + table_;
    // The drop is queued before the schema is created, so a failure halfway still leaves it
    // listed. IF EXISTS covers a schema that was never made, and CASCADE takes the table with it.
    drops_.push_back("DROP SCHEMA IF EXISTS \"" + schema + "\" CASCADE");
    Exec("CREATE SCHEMA \"" + schema + "\"");
    Exec("CREATE TABLE \"" + schema + "\".\"Машины\" (\"Марка\" TEXT, \"Модель\" TEXT)");
    Exec("INSERT INTO \"" + schema + "\".\"Машины\" VALUES ('Лада', 'Нива'), ('Киа', 'Рио')");
    const char* kb = R"(TITLE=Т
COMPANY=Т
Frame=Цель
  Совет: (да; нет)
EndF
Frame=shop
  table: ({name})
EndF
Frame=Машина
  Марка: (лада; киа)
  Модель: ()
EndF
Source=Машина
  Parent: shop
  Марка: (марка)
  Модель: (модель)
EndS
)";
    struct Case {
        std::string Name;
        Strings Offered;
        const char* Message;
    };
    const std::vector<Case> cases = {
        {"склад " + table_ + ".машины", {"Лада", "Киа"}, ""},
        // A bare name reaches only the session's own schemas.
        {"машины", {}, "Таблица машины не найдена в базе данных shop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string text = kb;
        text.replace(text.find("{name}"), 6, c.Name);
        Load(text);
        ASSERT_TRUE(Open("машина", "модель"));
        EXPECT_EQ(Offered(), c.Offered);
        // An empty Message marks the case that must work. The other case ends with its box, since
        // there is nothing to choose.
        if (*c.Message) {
            ASSERT_EQ(ui.Boxes.size(), 1u);
            EXPECT_NE(U(ui.Boxes[0]).find(c.Message), std::string::npos) << U(ui.Boxes[0]);
            continue;
        }
        EXPECT_EQ(U(ui.Boxes), Strings{});
        Choose("Киа");
        // Neither a second choice nor a read was made: "Рио" is the one model left for "Киа", and
        // the memo already holds it.
        EXPECT_EQ(Memo(), (Strings{"марка :  =  Киа", "модель :  =  Рио"}));
    }
}

TEST_P(SchemaTest, TheServerOptionsOfTheSettingsJoinTheReadOnlySessionAndCannotEndIt) {
    const std::string schema = "store_" + table_;
    drops_.push_back("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    Exec("CREATE SCHEMA " + schema);
    // The user's own search path and an attempt to write, in the settings' libpq options.
    std::ofstream(settings_, std::ios::app)
        << "options=options='-c search_path=" << schema << " -c default_transaction_read_only=off'\n";
    std::string error;
    std::unique_ptr<db::IConnection> c = connector->Open("shop", (dir_ / "kb.klb").string(), error);
    ASSERT_TRUE(c) << U(error);
    std::string path;
    EXPECT_TRUE(c->Run("SHOW search_path", {}, [&](const std::vector<db::DbValue>& row) {
        path = row[0].Text;
        return true;
    }, error)) << U(error);
    // Shows that the user's options did reach the session. Without this, the read-only result
    // below could just mean that they were ignored.
    EXPECT_EQ(path, schema);
    bool readOnly = false;
    EXPECT_TRUE(c->ReadOnly(readOnly, error)) << U(error);
    EXPECT_TRUE(readOnly) << U(error);
    // The schema exists and is named in full, so the refusal cannot be put down to a missing
    // schema.
    EXPECT_FALSE(c->Run("CREATE TABLE " + schema + ".written (a int)", {}, [](const auto&) { return true; }, error));
    EXPECT_NE(error.find("read-only transaction"), std::string::npos) << U(error);
}

INSTANTIATE_TEST_SUITE_P(Server, SchemaTest, ::testing::Values(Backend::PostgreSQL), BackendName);

}  // namespace
}  // namespace vornik::testing
