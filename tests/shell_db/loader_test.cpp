// SPDX-License-Identifier: GPL-3.0-or-later
// The loader's steps against a real database, each case on SQLite and on PostgreSQL.
#include "DbFixture.h"

#include "common/files.h"

namespace vornik::testing {
namespace {

using Kind = db::LoaderChoice::Kind;
using Strings = std::vector<std::string>;

// The tests share one pattern: Load reads a knowledge base, Open starts the loader for a frame and
// a wanted slot, Choose and Press act as the user would. Screen, Offered, Memo, Where and Sql then
// show the state after each step.
class LoaderTest : public DbTest {};

TEST_P(LoaderTest, EachChoiceAddsOneConditionAndNarrowsTheNextList) {
    Load(kCarsKB);
    // The wanted slot is the price, yet the narrowing starts with the first parameter, the make.
    ASSERT_TRUE(Open("автомобиль", "цена"));
    EXPECT_EQ(U(Screen().Edit2), "автомобиль");
    EXPECT_EQ(U(Screen().Edit1), "марка");
    EXPECT_EQ(Offered(), (Strings{"Ford", "Lada", "O'Neil"}));
    // Without conditions the statement ends in a space where WHERE would follow.
    EXPECT_EQ(Sql(), "SELECT \"make\" FROM " + table_ + " ");
    EXPECT_EQ(Screen().Edit3, "6") << "the rows read, not the values listed";
    EXPECT_EQ(Memo(), (Strings{"марка :", "модель :", "год :", "цена :", "расход :"}));

    // Of the six rows three are Fords, two Focus and one Mondeo, so three rows give two models.
    Choose("Ford");
    EXPECT_EQ(Where(), "\"make\"='Ford'");
    EXPECT_EQ(U(Screen().Edit1), "модель");
    EXPECT_EQ(Offered(), (Strings{"Focus", "Mondeo"}));
    EXPECT_EQ(Sql(), "SELECT \"model\" FROM " + table_ + " WHERE \"make\"='Ford'");
    EXPECT_EQ(Screen().Edit3, "3");

    Choose("Focus");
    EXPECT_EQ(U(Screen().Edit1), "год");
    EXPECT_EQ(Offered(), (Strings{"2015", "2018"}));

    // A numeric slot's value stands bare; price and fuel are then single and filled at once.
    Choose("2018");
    EXPECT_EQ(Where(), "\"make\"='Ford' AND \"model\"='Focus' AND \"year\"=2018");
    EXPECT_EQ(U(Screen().Edit1), "Все параметры просмотрены");
    EXPECT_EQ(Offered(), Strings{});
    // The last value query is the one for fuel. The price was filled before it but adds no
    // condition, because the user did not choose it.
    EXPECT_EQ(Sql(), "SELECT \"fuel\" FROM " + table_ + " WHERE \"make\"='Ford' AND \"model\"='Focus' AND \"year\"=2018");
    EXPECT_EQ(Memo(), (Strings{"марка :  =  Ford", "модель :  =  Focus", "год :  =  2018", "цена :  =  1200000",
                               "расход :  =  6,2"}));
    EXPECT_EQ(U(loader->DBInfo.ColumnList), "\"make\",\"model\",\"year\",\"price\",\"fuel\"");
    EXPECT_EQ(counting->Opens, 1) << "one connection for the whole narrowing";
}

TEST_P(LoaderTest, AListHoldsEachValueOnceInTheOrderOfItsFirstRowAndCountsTheRowsRead) {
    // Neither sorted nor grouped: the order a sorting or hashing DISTINCT would change.
    Exec("DELETE FROM " + table_);
    // Eight rows with four different makes, NULL being one of them, arranged so that the order of
    // first appearance differs from a sorted one, which would put Audi before Lada.
    const std::vector<Car> rows = {
        {"Lada", "Vesta", 2020, 1, 7.1}, {nullptr, "Cab", 2010, 2, 1},      {"Ford", "Focus", 2015, 3, 6.5},
        {"Lada", "Niva", 2019, 4, 9.8},  {nullptr, "Cab", 2011, 5, 1},      {"Audi", "A4", 2012, 6, 8},
        {"Ford", "Focus", 2018, 7, 6.2}, {"Lada", "Vesta", 2021, 8, 7},
    };
    // A missing make is bound as a typed null string, so the column gets NULL and not an empty
    // text.
    for (const Car& c : rows)
        Exec("INSERT INTO " + table_ + " (make, model, year, price, fuel) VALUES (?, ?, ?, ?, ?)",
             {c.Make ? QVariant(QString::fromUtf8(c.Make)) : QVariant(QMetaType::fromType<QString>()), c.Model, c.Year,
              c.Price, c.Fuel});
    Load(kCarsKB);
    ASSERT_TRUE(Open("автомобиль", "цена"));
    EXPECT_EQ(Offered(), (Strings{"Lada", "(нет значения)", "Ford", "Audi"})) << "NULL is one entry, where it first stands";
    EXPECT_EQ(Sql(), "SELECT \"make\" FROM " + table_ + " ");
    EXPECT_EQ(Screen().Edit3, "8");

    // Three Lada rows hold Vesta, Niva and Vesta again, hence two entries and a count of 3.
    Choose("Lada");
    EXPECT_EQ(Offered(), (Strings{"Vesta", "Niva"}));
    EXPECT_EQ(Screen().Edit3, "3");
}

TEST_P(LoaderTest, AParameterWithASingleValueLeftIsFilledWithoutAsking) {
    Load(kCarsKB);
    // One Mondeo is in the table, so after two choices year, price and fuel have a single value
    // each and the narrowing runs to its end.
    ASSERT_TRUE(Open("автомобиль", "год"));
    Choose("Ford");
    Choose("Mondeo");
    EXPECT_EQ(U(Screen().Edit1), "Все параметры просмотрены");
    EXPECT_EQ(Memo(), (Strings{"марка :  =  Ford", "модель :  =  Mondeo", "год :  =  2016", "цена :  =  1500000",
                               "расход :  =  7,5"}));
    // Values taken without a choice restrict nothing further.
    EXPECT_EQ(Where(), "\"make\"='Ford' AND \"model\"='Mondeo'");
    ASSERT_NE(loader->LoadedFrame(), nullptr);
    // Two slots were chosen and three filled by the loader; both sorts are kept in the frame.
    EXPECT_EQ(loader->LoadedFrame()->Slots.Count(), 5);
}

// One wanted slot with the choices made before the window closes. An empty Value means that
// nothing goes back to the caller.
struct WantedCase {
    const char* Slot;
    std::vector<const char*> Choices;
    const char* Value;
    bool Numeric;
};

TEST_P(LoaderTest, TheWantedSlotsValueGoesBackWithItsKind) {
    const std::vector<WantedCase> cases = {
        {"марка", {"Ford", "Focus", "2018"}, "Ford", false},
        {"год", {"Ford", "Focus", "2018"}, "2018", true},
        {"цена", {"Ford", "Focus", "2015"}, "900000", true},
        {"расход", {"Lada", "Niva"}, "9,8", true},
        {"модель", {"Lada"}, "", false},  // not chosen yet: nothing goes back
    };
    for (const WantedCase& c : cases) {
        SCOPED_TRACE(c.Slot);
        // Loading again for each case keeps the choices of one case out of the next.
        Load(kCarsKB);
        ASSERT_TRUE(Open("автомобиль", c.Slot));
        for (const char* v : c.Choices) Choose(v);
        Press(Kind::Close);
        const DatabaseResult r = loader->Result();
        EXPECT_FALSE(r.Unavailable);
        EXPECT_EQ(U(r.Value), c.Value);
        EXPECT_EQ(r.Numeric, c.Numeric);
        // ResultValue marks a numeric value with the prefix "(number)", as in "(number)2018",
        // while Result() returns the bare value and a separate flag.
        EXPECT_EQ(U(loader->DBInfo.ResultValue), std::string(c.Numeric ? "(number)" : "") + c.Value);
    }
}

TEST_P(LoaderTest, AValueWithASingleQuoteIsComparedWhole) {
    Load(kCarsKB);
    ASSERT_TRUE(Open("автомобиль", "модель"));
    Choose("O'Neil");
    // The quote is doubled inside the SQL literal, so O'Neil becomes 'O''Neil' and stays one
    // value.
    EXPECT_EQ(Where(), "\"make\"='O''Neil'");
    EXPECT_EQ(U(loader->DBInfo.ValueSql), "SELECT \"fuel\" FROM " + table_ + " WHERE \"make\"='O''Neil'");
    // The make has a single row, so one choice fills the other parameters; entries 1 and 4 are the
    // model and the fuel.
    EXPECT_EQ(Memo()[1], "модель :  =  Cab");
    EXPECT_EQ(Memo()[4], "расход :  =  12,25");
    EXPECT_EQ(U(loader->Result().Value), "Cab");
}

TEST_P(LoaderTest, CancelDiscardsTheFrameAndStartsOverWithoutConditions) {
    Load(kCarsKB);
    ASSERT_TRUE(Open("автомобиль", "цена"));
    Choose("Ford");
    Choose("Focus");
    // Read before the cancel and not after it, since "Отмена" discards this frame and the pointer
    // no longer stands for the loaded one.
    const TFrame* before = loader->LoadedFrame();
    // Make and model are set; the year still has two values, 2015 and 2018, and waits for a
    // choice.
    ASSERT_EQ(before->Slots.Count(), 2);
    Press(Kind::Cancel);
    EXPECT_EQ(Where(), "");
    EXPECT_EQ(U(Screen().Edit1), "марка");
    EXPECT_EQ(Offered(), (Strings{"Ford", "Lada", "O'Neil"}));
    EXPECT_EQ(Memo(), (Strings{"марка :", "модель :", "год :", "цена :", "расход :"}));
    ASSERT_NE(loader->LoadedFrame(), nullptr);
    EXPECT_EQ(loader->LoadedFrame()->Slots.Count(), 0);
    // The shell's current frame must move to the new frame along with the loader, or it would
    // still point at the discarded one.
    EXPECT_EQ(state->CurrentFrame, loader->LoadedFrame());
    Press(Kind::Close);
    EXPECT_EQ(state->FactBase.Facts.Count(), 0) << "closing without OK adds nothing";
}

TEST_P(LoaderTest, ClickingTheParameterShowsItsColumnUntilClickedAgain) {
    Load(kCarsKB);
    ASSERT_TRUE(Open("автомобиль", "цена"));
    Press(Kind::ShowColumns);
    EXPECT_EQ(Offered(), Strings{"make"});
    // Index 0 exists in the list of values too, where it means Ford. The loader has to notice that
    // columns are on show and ignore the choice.
    loader->Apply({Kind::Choose, 0});
    EXPECT_EQ(Where(), "") << "a column text is no value to choose";
    Press(Kind::ShowColumns);
    EXPECT_EQ(Offered(), (Strings{"Ford", "Lada", "O'Neil"}));
    Choose("Lada");
    EXPECT_EQ(Where(), "\"make\"='Lada'");
}

TEST_P(LoaderTest, ASingleParameterOffersNothing) {
    // A source with one parameter has nothing to narrow, so the loader opens with all parameters
    // seen and runs no query until the record is read.
    Load(R"(TITLE=Т
COMPANY=Т
Frame=Цель
  Совет: (да; нет)
EndF
Frame=shop
  table: ({table})
EndF
Frame=Автомобиль
  Марка: (ford; lada)
EndF
Source=Автомобиль
  Parent: shop
  Марка: (make)
EndS
)");
    ASSERT_TRUE(Open("автомобиль", "марка"));
    EXPECT_EQ(U(Screen().Edit1), "Все параметры просмотрены");
    EXPECT_EQ(Offered(), Strings{});
    EXPECT_EQ(Sql(), "") << "no value query runs";
    // Reading the record takes the first row.
    Press(Kind::Read);
    EXPECT_EQ(Sql(), "SELECT \"make\" FROM " + table_ + " ");
    // A value read with the record is written as ": = ", with single spaces; one chosen or filled
    // during the narrowing is written as ":  =  ", with two.
    EXPECT_EQ(Memo(), Strings{"марка : = Ford"});
}

// Price is not choosable (a numeric source slot) and has two values left; fuel is an
// expression; the year is the last parameter.
const char* kReadKB = R"(TITLE=Т
COMPANY=Т
Frame=Цель
  Совет: (по карману; дорого)
EndF
Frame=shop
  table: ({table})
EndF
Frame=Автомобиль
  Марка: (ford; lada; o'neil)
  Цена(численный): ()
  Модель: (focus; mondeo; vesta; niva; cab)
  Расход(численный): ()
  Год(численный): ()
EndF
Source=Автомобиль
  Parent: shop
  Марка: (make)
  Цена(численный): (price)
  Модель: (model)
  Расход [fuel * 2](численный): ()
  Год: (year)
EndS
)";

TEST_P(LoaderTest, ReadingTheRecordFillsWhatIsLeftOnceAndOkAddsTheFact) {
    Load(kReadKB);
    ASSERT_TRUE(Open("автомобиль", "цена"));
    Choose("Lada");
    EXPECT_EQ(U(Screen().Edit1), "модель") << "two prices left, but price is not chosen by the user";
    // After this choice one row is left, but the narrowing has already passed the price and does
    // not go back to it. Fuel is an expression and is passed over as well, while the year, coming
    // last, is filled with 2019.
    Choose("Niva");
    EXPECT_EQ(U(Screen().Edit1), "Все параметры просмотрены");
    EXPECT_EQ(Memo(), (Strings{"марка :  =  Lada", "цена :", "модель :  =  Niva", "расход :", "год :  =  2019"}));

    Press(Kind::Read);
    // The record query asks for the whole record, with the expression under its slot's name, and
    // keeps the two conditions that were chosen.
    EXPECT_EQ(U(loader->DBInfo.DataSql), "SELECT \"make\",\"price\",\"model\",fuel * 2 AS \"расход\",\"year\" FROM " +
                                             table_ + " WHERE \"make\"='Lada' AND \"model\"='Niva'");
    EXPECT_EQ(Sql(), U(loader->DBInfo.DataSql));
    EXPECT_EQ(Screen().Edit3, "1");
    // The slots still empty are filled: the price with 850000 and the fuel with 9.8 * 2 = 19,6.
    // Those already set stay as they were.
    EXPECT_EQ(Memo(), (Strings{"марка :  =  Lada", "цена : = 850000", "модель :  =  Niva", "расход : = 19,6",
                               "год :  =  2019"}));
    // Reading again reads nothing twice.
    Press(Kind::Read);
    // The second read must not add slots again, so the count stays at five.
    ASSERT_EQ(loader->LoadedFrame()->Slots.Count(), 5);
    EXPECT_EQ(U(loader->Result().Value), "850000");

    // "ok" turns the loaded frame into a fact and disables both buttons, so the same record cannot
    // be added twice from this window.
    Press(Kind::Ok);
    EXPECT_FALSE(Screen().Button3Enabled);
    EXPECT_FALSE(Screen().Button4Enabled);
    ASSERT_EQ(state->FactBase.Facts.Count(), 1);
    const TFrame& fact = *state->FactBase.Facts.Items(0);
    EXPECT_EQ(U(fact.Name), "автомобиль");
    EXPECT_EQ(fact.Kind, fkFact);
    Strings loadedSlots;
    for (const auto& s : fact.Slots) loadedSlots.push_back(U(s->Name) + "=" + U(s->Values.at(0)));
    // Slots stand in the order in which they got their values: three from the narrowing, then the
    // price and fuel from the record, not in the order of the source.
    EXPECT_EQ(loadedSlots, (Strings{"марка=Lada", "модель=Niva", "год=2019", "цена=850000", "расход=19,6"}));
    EXPECT_EQ(fact.Slots.Items(1)->SlotType, stSymbolic);
    // The price keeps its numeric type in the fact, so rules can compare it as a number.
    EXPECT_EQ(fact.Slots.Items(3)->SlotType, stNumeric);
    std::string dtb;
    ASSERT_TRUE(common::ReadFileBytes((dir_ / "kb.dtb").string(), dtb)) << "OK writes the fact base file";
    EXPECT_NE(U(dtb).find("Niva"), std::string::npos) << U(dtb);

    Press(Kind::Close);
    EXPECT_TRUE(Screen().Closed);
    EXPECT_TRUE(Screen().Button3Enabled) << "closing enables OK again";
}

TEST_P(LoaderTest, ANameTheDatabaseDoesNotHaveIsRefusedWithItsReason) {
    struct Case {
        // From is replaced by To in the knowledge base to break one name; Message is the part of
        // the box text that must appear.
        const char* Name;
        std::string From, To;
        std::string Message;
    };
    const std::vector<Case> cases = {
        {"missing table", "table: ({table})", "table: (no_such_table)",
         "Таблица no_such_table не найдена в базе данных shop"},
        {"unknown database", "Parent: shop", "Parent: nowhere", "Нет соединения с базой данных nowhere.\nПричина: "},
        {"missing column", "Марка: (make)", "Марка: (maker)", "Столбец maker слота марка не найден в таблице"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string kb = kCarsKB;
        // From has to occur in kCarsKB: if find returned npos, replace would throw out_of_range
        // and end the test.
        kb.replace(kb.find(c.From), c.From.size(), c.To);
        Load(kb);
        ASSERT_TRUE(Open("автомобиль", "цена"));
        EXPECT_EQ(Screen().Edit3, "-1");
        EXPECT_EQ(Offered(), Strings{});
        EXPECT_EQ(U(Screen().Edit1), "марка");
        EXPECT_EQ(Sql(), "") << "no statement on the table ran";
        ASSERT_EQ(ui.Boxes.size(), 1u);
        // One box appears per case. A wrong database fails at the connection, a wrong table or
        // column when the names are checked.
        EXPECT_NE(U(ui.Boxes[0]).find(c.Message), std::string::npos) << U(ui.Boxes[0]);
        // Reading the record after the failure must not put values into the frame either.
        Press(Kind::Read);
        EXPECT_EQ(loader->LoadedFrame()->Slots.Count(), 0) << "a parameter that could not be read gets no value";
    }
}

TEST_P(LoaderTest, ASourceWithoutItsFrameOffersNothing) {
    std::string kb = kCarsKB;
    const std::string source = "Source=Автомобиль";
    // The source now bears a name no frame has. Asking for the old name finds no source; asking
    // for the new one opens the loader with FrameIndex -1 and nothing to choose.
    kb.replace(kb.find(source), source.size(), "Source=Мотоцикл");
    Load(kb);
    EXPECT_FALSE(Open("автомобиль", "цена")) << "no source of that name: the loader does not open";
    ASSERT_TRUE(Open("мотоцикл", "цена"));
    EXPECT_EQ(U(Screen().Edit1), "Все параметры просмотрены");
    EXPECT_EQ(loader->DBInfo.FrameIndex, -1);
    EXPECT_EQ(Offered(), Strings{});
}

// Runs each test above once per backend, so what they expect must hold for SQLite and PostgreSQL
// alike.
INSTANTIATE_TEST_SUITE_P(Backends, LoaderTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

}  // namespace
}  // namespace vornik::testing
