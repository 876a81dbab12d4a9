// SPDX-License-Identifier: GPL-3.0-or-later
// Which database a name reaches, and what a connection lets through.
#include "DbFixture.h"

namespace vornik::testing {
namespace {

using Strings = std::vector<std::string>;

// Each test works in a temporary folder of its own. MakeFile puts SQLite databases there, and List
// opens one by name through a QtConnector and returns the text values of a single list query. kb_
// is a path for lookups beside the knowledge base; the fixture writes no file under it.
class ConnectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt finds its SQL driver plugins through the application object, so one must exist before
        // a database is opened. QCoreApplication keeps references to argc and argv, which is why
        // they are static like the object itself.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "shell_db_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }
    void SetUp() override {
        folder_ = std::make_unique<testsupport::TempFolder>("vornik_connector");
        dir_ = folder_->Dir();
        kb_ = (dir_ / "kb.klb").string();
        settings_ = (dir_ / "databases.ini").string();
        // The settings start out as an existing file without sections; a test that needs a section
        // writes the file anew.
        std::ofstream(settings_) << "";
    }
    void TearDown() override { folder_.reset(); }
    // An SQLite file with table t holding the given texts in column x.
    void MakeFile(const std::string& file, const Strings& values) {
        // The name is free again after removeDatabase below, so a test can call MakeFile several
        // times. The inner block destroys the query and the database handle first, because Qt
        // warns about a connection removed while still in use.
        const QString name = QStringLiteral("make-file");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QString::fromStdString((dir_ / file).string()));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (x TEXT)")));
            for (const std::string& v : values) {
                ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO t (x) VALUES (?)")));
                q.addBindValue(QString::fromStdString(v));
                ASSERT_TRUE(q.exec());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    Strings List(const std::string& database, const db::SqlText& sql, long long& rows, std::string& error) {
        db::QtConnector connector(settings_);
        Strings values;
        std::unique_ptr<db::IConnection> c = connector.Open(database, kb_, error);
        // Set before the connection is checked, so a failed open reports -1 rows, which differs
        // from a query that found 0.
        rows = -1;
        if (!c) return values;
        std::vector<db::DbValue> list;
        rows = db::RunListQuery(*c, sql, list, error);
        for (const db::DbValue& v : list) values.push_back(v.Text);
        return values;
    }

    std::unique_ptr<testsupport::TempFolder> folder_;
    std::filesystem::path dir_;
    std::string kb_, settings_;
};

TEST_F(ConnectorTest, ANameReachesTheSettingsFirstThenAFileBesideTheKnowledgeBase) {
    MakeFile("shop.db", {"from db"});
    long long rows = 0;
    std::string error;
    const db::SqlText all{"SELECT x FROM t", "SELECT x FROM t", {}};
    EXPECT_EQ(List("shop", all, rows, error), Strings{"from db"}) << U(error);

    // shop.db is still there, so this answer shows that the .sqlite file is taken before the .db
    // file.
    MakeFile("shop.sqlite", {"from sqlite"});
    EXPECT_EQ(List("shop", all, rows, error), Strings{"from sqlite"}) << U(error);

    MakeFile("elsewhere.sqlite", {"from settings"});
    std::ofstream(settings_) << "[shop]\ndriver=QSQLITE\ndatabase=" << (dir_ / "elsewhere.sqlite").string() << "\n";
    EXPECT_EQ(List("shop", all, rows, error), Strings{"from settings"}) << U(error);
}

TEST_F(ConnectorTest, ANameThatReachesNothingSaysWhere) {
    const db::SqlText all{"SELECT x FROM t", "SELECT x FROM t", {}};
    struct Case {
        const char* Name;
        const char* Reason;
    };
    // "nowhere" is a valid name without a file, while a path out of the folder and an empty name
    // are refused as names.
    for (const Case& c : {Case{"nowhere", "нет файла "}, Case{"../shop", "недопустимое имя базы данных"},
                          Case{"", "недопустимое имя базы данных"}}) {
        SCOPED_TRACE(c.Name);
        long long rows = 0;
        std::string error;
        EXPECT_EQ(List(c.Name, all, rows, error), Strings{});
        EXPECT_EQ(rows, -1);
        EXPECT_NE(U(error).find(c.Reason), std::string::npos) << U(error);
    }
    // Once a section exists, the reason is its driver and no longer the missing file.
    std::ofstream(settings_) << "[nowhere]\ndriver=QNOSUCH\n";
    long long rows = 0;
    std::string error;
    List("nowhere", all, rows, error);
    EXPECT_NE(U(error).find("нет драйвера базы данных QNOSUCH"), std::string::npos) << U(error);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "nowhere.sqlite")) << "no database is created by looking for it";
}

TEST_F(ConnectorTest, ValuesAreBoundAndTheFileIsOnlyRead) {
    MakeFile("shop.sqlite", {"a", "a' OR '1'='1", "b"});
    long long rows = 0;
    std::string error;
    // Pasted between quotes, this value would make the condition x='a' OR '1'='1' and match all
    // three rows. Bound to the ? it matches the one row that holds it.
    const db::SqlText where{"", "SELECT x FROM t WHERE x=?", {"a' OR '1'='1"}};
    EXPECT_EQ(List("shop", where, rows, error), Strings{"a' OR '1'='1"}) << U(error);
    EXPECT_EQ(rows, 1);

    db::QtConnector connector(settings_);
    std::unique_ptr<db::IConnection> c = connector.Open("shop", kb_, error);
    ASSERT_TRUE(c) << U(error);
    bool readOnly = false;
    EXPECT_TRUE(c->ReadOnly(readOnly, error)) << U(error);
    EXPECT_TRUE(readOnly) << U(error);
    EXPECT_FALSE(c->Run("DELETE FROM t", {}, [](const auto&) { return true; }, error));
    EXPECT_NE(U(error).find("readonly"), std::string::npos) << U(error);
    // A new connection still counts three rows, so the refused DELETE removed nothing.
    EXPECT_EQ(List("shop", {"", "SELECT x FROM t", {}}, rows, error).size(), 3u);
}

}  // namespace
}  // namespace vornik::testing
