// SPDX-License-Identifier: GPL-3.0-or-later
// Every value of the table can be chosen and matches its rows, whatever cp1251 can show; NULL
// and values the fact file cannot hold never become facts. Each case on SQLite and on
// PostgreSQL.
#include "DbFixture.h"

#include "common/files.h"

namespace vornik::testing {
namespace {

using Kind = db::LoaderChoice::Kind;
using Strings = std::vector<std::string>;

// The make is chosen; the price, an expression, is read with "Ч".
const char* kValuesKB = R"(TITLE=Т
COMPANY=Т
Frame=Цель
  Совет: (да; нет)
EndF
Frame=shop
  table: ({table})
EndF
Frame=Машина
  Марка: (lada)
  Цена(численный): ()
EndF
Source=Машина
  Parent: shop
  Марка: (make)
  Цена [price](численный): ()
EndS
)";

class ValuesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Exec("DELETE FROM " + table_);
        const std::vector<std::pair<QVariant, QVariant>> rows = {
            {QStringLiteral("Škoda"), 1},          {QStringLiteral("日本"), 2},
            {QVariant(), 3},                       {QStringLiteral(""), 4},
            {QStringLiteral("две\nстроки"), 5},    {QStringLiteral("Lada"), QVariant()},
        };
        for (const auto& [make, price] : rows)
            Exec("INSERT INTO " + table_ + " (make, price) VALUES (?, ?)",
                 {make.isNull() ? QVariant(QMetaType::fromType<QString>()) : make,
                  price.isNull() ? QVariant(QMetaType::fromType<int>()) : price});
    }
    Strings Slots() const {
        Strings out;
        for (const auto& s : loader->LoadedFrame()->Slots) out.push_back(U(s->Name) + "=" + U(s->Values.at(0)));
        return out;
    }
};

TEST_P(ValuesTest, EveryValueIsChosenAsTheDatabaseKeepsItAndOnlyFitValuesBecomeFacts) {
    struct Case {
        const char* Entry;      // as the list shows it
        const char* Where;      // the condition shown
        Strings Memo;
        Strings Slots;          // the frame built
        const char* Message;    // a message box, or none
        const char* Result;     // the price handed back to derivation
    };
    const std::vector<Case> cases = {
        {"?koda", "\"make\"='?koda'", {"марка :  =  ?koda", "цена : = 1"}, {"марка=?koda", "цена=1"}, "", "1"},
        {"??", "\"make\"='??'", {"марка :  =  ??", "цена : = 2"}, {"марка=??", "цена=2"}, "", "2"},
        {"(нет значения)", "\"make\" IS NULL", {"марка :  =  (нет значения)", "цена : = 3"}, {"цена=3"}, "", "3"},
        {"", "\"make\"=''", {"марка :  =  ", "цена : = 4"}, {"марка=", "цена=4"}, "", "4"},
        {"две строки", "\"make\"='две\nстроки'", {"марка :  =  две строки", "цена : = 5"}, {"цена=5"},
         "содержит перевод строки или нулевой знак", "5"},
        {"Lada", "\"make\"='Lada'", {"марка :  =  Lada", "цена : = (нет значения)"}, {"марка=Lada"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Entry);
        Load(kValuesKB);
        ASSERT_TRUE(Open("машина", "цена"));
        Strings offered = Offered();
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, (Strings{"", "(нет значения)", "??", "?koda", "Lada", "две строки"}))
            << "NULL and the empty text are two entries";
        EXPECT_NE(U(Screen().Status).find("Windows-1251"), std::string::npos) << "the replaced characters are noted";
        Choose(c.Entry);
        EXPECT_EQ(Where(), c.Where);
        Press(Kind::Read);
        EXPECT_EQ(Screen().Edit3, "1") << "the value chosen matches its own row";
        EXPECT_EQ(Memo(), c.Memo);
        EXPECT_EQ(Slots(), c.Slots);
        if (*c.Message) {
            ASSERT_EQ(ui.Boxes.size(), 1u);
            EXPECT_NE(U(ui.Boxes[0]).find(c.Message), std::string::npos) << U(ui.Boxes[0]);
        } else {
            EXPECT_EQ(U(ui.Boxes), Strings{});
        }
        // A NULL price stays unknown for derivation.
        Press(Kind::Close);
        EXPECT_EQ(U(loader->Result().Value), c.Result);
    }
}

TEST_P(ValuesTest, OkWithNothingChosenOrReadChangesNoFact) {
    Load(kValuesKB);
    ASSERT_TRUE(Open("машина", "цена"));
    Press(Kind::Ok);
    EXPECT_EQ(state->FactBase.Facts.Count(), 0);
    EXPECT_TRUE(Screen().Button3Enabled) << "OK did nothing and stays offered";
    EXPECT_FALSE(common::FileExists((dir_ / "kb.dtb").string())) << "no fact file is written";
    EXPECT_EQ(U(Screen().Status), "Нет выбранных или прочитанных значений: факты не изменены");
    // A value refused as a fact is nothing either; what is read afterwards is.
    Choose("две строки");
    Press(Kind::Ok);
    EXPECT_EQ(state->FactBase.Facts.Count(), 0);
    Press(Kind::Read);
    Press(Kind::Ok);
    ASSERT_EQ(state->FactBase.Facts.Count(), 1);
    EXPECT_EQ(state->FactBase.Facts.Items(0)->Slots.Count(), 1);
    EXPECT_TRUE(common::FileExists((dir_ / "kb.dtb").string()));
}

// A column of a view, computed from the cars, is chosen by one of its values; the record read
// afterwards shows that the value matched its row. {v} is the column's expression.
const char* kKindsKB = R"(TITLE=Т
COMPANY=Т
Frame=Цель
  Совет: (да; нет)
EndF
Frame=shop
  table: ({table})
EndF
Frame=Машина
  Поле: (x)
  Марка: ()
EndF
Source=Машина
  Parent: shop
  Поле: (v)
  Марка: (make)
EndS
)";

class KindsTest : public DbTest {};

TEST_P(KindsTest, AValueOfAnyKindMatchesItsRow) {
    const bool pg = GetParam() == Backend::PostgreSQL;
    // The PostgreSQL session writes times in a zone of its own, other than the program's.
    if (pg) ::setenv("PGTZ", "Asia/Tokyo", 1);
    struct Case {
        const char* Name;
        const char* Expr[2];   // SQLite, PostgreSQL; null where the kind is not there
        const char* Entry[2];  // the entry of the Ford Focus of 2018
    };
    const std::vector<Case> cases = {
        {"a number in a column of no type", {"year + 0", "year + 0"}, {"2018", "2018"}},
        {"a fraction in a column of no type", {"fuel * 1", "fuel * 1"}, {"6.2", "6.2"}},
        {"bytes", {"CAST(model || year AS BLOB)", "convert_to(model || year, 'UTF8') || '\\x00'::bytea"},
         {"Focus2018", "Focus2018\\000"}},
        {"a date", {nullptr, "make_date(year, 1, 2)"}, {nullptr, "2018-01-02"}},
        {"a time with its zone", {nullptr, "make_timestamptz(year, 1, 2, 3, 4, 5, 'UTC')"},
         {nullptr, "2018-01-02 12:04:05+09"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        if (!c.Expr[pg]) continue;
        SCOPED_TRACE(c.Name);
        const std::string view = "kinds_" + std::to_string(i) + "_" + table_;
        ExtraView(view, std::string("SELECT ") + c.Expr[pg] + " AS v, make FROM " + table_);
        std::string kb = kKindsKB;
        kb.replace(kb.find("{table}"), 7, view);
        Load(kb);
        ASSERT_TRUE(Open("машина", "марка"));
        ASSERT_EQ(Offered().size(), Cars().size());
        Choose(c.Entry[pg]);
        EXPECT_EQ(U(Screen().Edit1), "Все параметры просмотрены");
        Press(Kind::Read);
        EXPECT_EQ(Screen().Edit3, "1") << "the value chosen matches its own row";
        EXPECT_EQ(Memo().at(1), "марка :  =  Ford") << "the make left for the value is Ford's alone";
        EXPECT_EQ(U(ui.Boxes), Strings{});
    }
    if (pg) ::unsetenv("PGTZ");
}

INSTANTIATE_TEST_SUITE_P(Backends, KindsTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

INSTANTIATE_TEST_SUITE_P(Backends, ValuesTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

}  // namespace
}  // namespace vornik::testing
