// SPDX-License-Identifier: GPL-3.0-or-later
// Database faults end at their timeout or when the user stops them, and always say why: a
// server that never answers, a statement stopped while it runs, a locked SQLite file, a server
// session that ends in the middle of a narrowing.
#include "DbFixture.h"

#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace vornik::testing {
namespace {

using Kind = db::LoaderChoice::Kind;
using Strings = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// Waits as a window would, and asks to stop once the statement has run for a while.
class StoppingWaiter : public db::IWaiter {
public:
    // Stops grows at most once per call of Wait, so it tells how many statements had to be
    // stopped.
    int Waits = 0, Stops = 0;
    // Polls every 2 ms and calls cancel once after 300 ms. The loop goes on after that, because
    // cancel is a request and the statement is over when finished() says so; returning earlier
    // would leave it running behind the caller.
    void Wait(const std::function<bool()>& finished, const std::function<void()>& cancel) override {
        ++Waits;
        const auto start = Clock::now();
        bool asked = false;
        while (!finished()) {
            if (!asked && Clock::now() - start > std::chrono::milliseconds(300)) {
                asked = true;
                ++Stops;
                cancel();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

// A statement over table that runs for minutes unless stopped.
std::string SlowSelect(Backend b, const std::string& table) {
    // The trailing comma joins the table with a slow source of a single row, so the rows of the
    // table would come through unchanged if the statement ever ended.
    const std::string columns = "SELECT t.make, t.model, t.year, t.price, t.fuel FROM " + table + " t, ";
    // PostgreSQL sleeps for 600 seconds. For SQLite the delay is a recursive count up to
    // 4000000000, and its WITH clause has to stand before the SELECT.
    return b == Backend::PostgreSQL
               ? columns + "pg_sleep(600)"
               : "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4000000000) " + columns +
                     "(SELECT count(*) AS n FROM c) s";
}

// The three fixtures here add nothing to DbTest. They are separate types because each is
// instantiated for different backends: this one for both, LockedFileTest for SQLite and
// ServerFaultTest for PostgreSQL.
class FaultTest : public DbTest {};

TEST_P(FaultTest, ASlowStatementIsStoppedWhenTheUserAsks) {
    // The view hides the slow statement behind a table name, so the loader's ordinary query over
    // it becomes slow.
    ExtraView("slow_" + table_, SlowSelect(GetParam(), table_));
    std::string kb = kCarsKB;
    // 16 is the length of "table: ({table})"; the new text makes the source read from the view.
    kb.replace(kb.find("table: ({table})"), 16, "table: (slow_{table})");
    Load(kb);
    StoppingWaiter waiter;
    loader->SetWaiter(&waiter);
    const auto start = Clock::now();
    ASSERT_TRUE(Open("автомобиль", "цена"));
    // Far below the 600 seconds of the sleep, yet wide enough for a slow machine.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(60)) << "the statement was not stopped";
    EXPECT_EQ(waiter.Stops, 1);
    EXPECT_EQ(U(Screen().Status), "Запрос прерван пользователем");
    // -1 stands for a query without a result, as opposed to 0 rows read.
    EXPECT_EQ(Screen().Edit3, "-1");
    EXPECT_EQ(Offered(), Strings{});
    EXPECT_EQ(U(ui.Boxes), Strings{}) << "a stop the user asked for needs no message";
    // The stopped connection is not used again: "Отмена" starts over on a new one.
    const int opens = counting->Opens;
    Press(Kind::Cancel);
    EXPECT_EQ(counting->Opens, opens + 1);
    // The new connection runs into the same slow view and is stopped as well, which shows that the
    // waiter also serves connections opened later.
    EXPECT_EQ(waiter.Stops, 2);
}

// The same stop without the loader: Run fails, the connection reports itself as cancelled and
// broken, and even a trivial SELECT is refused from then on.
TEST_P(FaultTest, AStoppedStatementLeavesTheConnectionBroken) {
    StoppingWaiter waiter;
    std::string error;
    std::unique_ptr<db::IConnection> c = connector->Open("shop", (dir_ / "kb.klb").string(), error, &waiter);
    ASSERT_TRUE(c) << U(error);
    EXPECT_FALSE(c->Run(SlowSelect(GetParam(), table_), {}, [](const auto&) { return true; }, error));
    EXPECT_TRUE(c->Cancelled());
    EXPECT_TRUE(c->Broken());
    EXPECT_EQ(U(error), "запрос прерван пользователем");
    EXPECT_FALSE(c->Run("SELECT 1", {}, [](const auto&) { return true; }, error));
}

INSTANTIATE_TEST_SUITE_P(Backends, FaultTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

class LockedFileTest : public DbTest {};

TEST_P(LockedFileTest, ALockedFileIsWaitedForUpToTheTimeoutAndThenNamed) {
    // Names the fixture's own SQLite file again, now with a timeout of one second.
    std::ofstream(settings_) << "[shop]\ndriver=QSQLITE\ndatabase=" << (dir_ / "shop.sqlite").string()
                             << "\nconnect_timeout=1\n";
    Load(kCarsKB);
    // Taken on the fixture's connection. An exclusive transaction keeps the loader's connection
    // from reading, so its first query has to wait.
    Exec("BEGIN EXCLUSIVE");
    const auto start = Clock::now();
    ASSERT_TRUE(Open("автомобиль", "цена"));
    const auto waited = Clock::now() - start;
    // The bound is a little under the second that was set, to allow for timer rounding.
    EXPECT_GE(waited, std::chrono::milliseconds(900)) << "the lock is waited for";
    EXPECT_LT(waited, std::chrono::seconds(20));
    EXPECT_EQ(Screen().Edit3, "-1");
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_NE(U(ui.Boxes[0]).find("Запрос к базе данных shop не выполнен"), std::string::npos) << U(ui.Boxes[0]);
    EXPECT_NE(U(ui.Boxes[0]).find("файл базы данных занят другой программой, ожидание 1 с истекло: database is locked"),
              std::string::npos)
        << U(ui.Boxes[0]);
    Exec("COMMIT");
    Press(Kind::Cancel);
    EXPECT_EQ(Offered(), (Strings{"Ford", "Lada", "O'Neil"})) << "the loader stayed open and works once unlocked";
}

INSTANTIATE_TEST_SUITE_P(File, LockedFileTest, ::testing::Values(Backend::SQLite), BackendName);

class ServerFaultTest : public DbTest {};

TEST_P(ServerFaultTest, AServerThatNeverAnswersEndsAtTheConnectTimeout) {
    // A listener that accepts connections and never says a word.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The system completes connections from the backlog without a call to accept, so the client
    // gets connected and then waits for a reply that does not come.
    ASSERT_EQ(::listen(listener, 8), 0);
    socklen_t size = sizeof address;
    // The port was left at 0, which makes bind pick a free one; the number is read back here for
    // the settings.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    std::ofstream(settings_, std::ios::app) << "[mute]\ndriver=QPSQL\nhost=127.0.0.1\nport=" << ntohs(address.sin_port)
                                            << "\nuser=nobody\ndatabase=none\nconnect_timeout=2\n";
    std::string kb = kCarsKB;
    // The loop ends because "mute" does not contain "shop".
    for (std::size_t at; (at = kb.find("shop")) != std::string::npos;) kb.replace(at, 4, "mute");
    Load(kb);
    const auto start = Clock::now();
    ASSERT_TRUE(Open("автомобиль", "цена"));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << "the timeout ended the wait";
    ::close(listener);
    EXPECT_EQ(Screen().Edit3, "-1");
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_NE(U(ui.Boxes[0]).find("Нет соединения с базой данных mute.\nПричина: сервер не ответил за 2 с: "),
              std::string::npos)
        << U(ui.Boxes[0]);
}

TEST_P(ServerFaultTest, ASessionEndedMidNarrowingStopsThereAndSaysWhy) {
    std::string pid;
    // Runs on each connection the loader opens and keeps the server's process number of the latest
    // one.
    counting->OnOpen = [&](db::IConnection& c) {
        std::string error;
        c.Run("SELECT pg_backend_pid()", {}, [&](const std::vector<db::DbValue>& row) {
            pid = row[0].Text;
            return true;
        }, error);
    };
    Load(kCarsKB);
    ASSERT_TRUE(Open("автомобиль", "цена"));
    Choose("Ford");
    ASSERT_FALSE(pid.empty());
    EXPECT_EQ(Count("SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid + " AND application_name = 'vornik'"), 1)
        << "the loader's session names itself";
    // Ended from the fixture's connection. The loader learns of it with its next statement, the
    // year query after "Focus".
    Exec("SELECT pg_terminate_backend(" + pid + ")");
    Choose("Focus");
    EXPECT_EQ(U(Screen().Edit1), "год") << "the narrowing stops at the parameter whose query failed";
    EXPECT_EQ(Screen().Edit3, "-1");
    EXPECT_EQ(Offered(), Strings{});
    ASSERT_EQ(ui.Boxes.size(), 1u);
    const std::string box = U(ui.Boxes[0]);
    EXPECT_NE(box.find("Запрос к базе данных shop не выполнен.\nSQL: SELECT \"year\" FROM " + table_ +
                       " WHERE \"make\"='Ford' AND \"model\"='Focus'\nПричина: "),
              std::string::npos)
        << box;
    EXPECT_GT(box.size(), box.find("Причина: ") + 12) << "the database's own reason follows: " << box;
    // "Отмена" starts over on a new connection.
    Press(Kind::Cancel);
    EXPECT_EQ(Offered(), (Strings{"Ford", "Lada", "O'Neil"}));
}

INSTANTIATE_TEST_SUITE_P(Server, ServerFaultTest, ::testing::Values(Backend::PostgreSQL), BackendName);

}  // namespace
}  // namespace vornik::testing
