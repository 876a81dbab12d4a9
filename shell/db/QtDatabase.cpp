// SPDX-License-Identifier: GPL-3.0-or-later
// Each connection has a thread of its own that opens, uses and closes its Qt connection (Qt SQL
// connections belong to the thread that made them), so the loader's thread can wait for it
// without freezing and stop a statement that takes too long. A stopped statement that does not
// end is left to its thread: the connection is then broken and nothing it does reaches the
// loader any more.
#include "shell/db/QtDatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <dlfcn.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "common/cp1251.h"
#include "common/files.h"

using namespace common::literals;

namespace vornik::db {

// Opens a named database and runs the loader's statements on it through SQLite's own interface,
// libpq or plain Qt SQL. Open takes the driver and options from the settings, or looks for an
// SQLite file beside the knowledge base, and returns a QtConnection. Work for the database is
// queued by Execute as a closure, and Work runs it on the connection's thread. Results come back
// through shared objects, because a closure can outlive a wait the user stopped. Rows go one at a
// time to the caller's visitor under RowLock, and once Stop has set Cancelled the connection
// accepts no further statements.
std::string SystemDecimalPoint() { return QLocale().decimalPoint().toStdString(); }

namespace {

// Two encodings meet here: Q and Cp convert the cp1251 of names and messages, U8 and ToU8 the
// UTF-8 of SQL and values. Cp is lossy, so its result suits a message and not a value that is
// compared or bound later.
QString Q(const std::string& cp1251) { return QString::fromUtf8(common::Cp1251ToUtf8(cp1251)); }
std::string Cp(const QString& s) { return common::Utf8ToCp1251Lossy(s.toUtf8().toStdString()); }
QString U8(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::string ToU8(const QString& s) { return s.toUtf8().toStdString(); }

std::string ErrorText(const QSqlError& e) {
    // One line, the database's own words first.
    QString t = e.databaseText().simplified();
    if (t.isEmpty()) t = e.driverText().simplified();
    if (t.isEmpty()) t = QStringLiteral("unknown error");
    return ToU8(t);
}

// A value as the database would write it: whole doubles without a fraction or an exponent.
std::string ValueText(const QVariant& v) {
    // A whole double goes through long long, so 3.0 reads "3" and -12.0 reads "-12". The bound
    // 1e15 lies below 2^53, where doubles still hold every integer exactly, and far inside long
    // long; larger, fractional and non-finite values take the shortest text that reads back as the
    // same double, with a '.' whatever the locale.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
        return ToU8(QString::number(d, 'g', QLocale::FloatingPointShortest));
    }
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().toStdString();
    return ToU8(v.toString());
}

// libpq is the PostgreSQL driver plugin's own library, in the process once a PostgreSQL
// connection is open. Its few functions used here are taken from there by name, so that a run
// that opens no PostgreSQL connection never maps libpq and the libraries it pulls in.
struct PgFunctions {
    // decltype takes each signature from libpq's header without referring to the function itself,
    // so the types are checked while nothing has to be linked.
    decltype(&PQgetCancel) GetCancel = nullptr;
    decltype(&PQfreeCancel) FreeCancel = nullptr;
    decltype(&PQstatus) Status = nullptr;
    decltype(&PQcancel) Cancel = nullptr;
    decltype(&PQsendQueryParams) SendQueryParams = nullptr;
    decltype(&PQsetSingleRowMode) SetSingleRowMode = nullptr;
    decltype(&PQgetResult) GetResult = nullptr;
    decltype(&PQresultStatus) ResultStatus = nullptr;
    decltype(&PQnfields) Fields = nullptr;
    decltype(&PQgetisnull) IsNull = nullptr;
    decltype(&PQgetvalue) Value = nullptr;
    decltype(&PQgetlength) Length = nullptr;
    decltype(&PQresultErrorField) ErrorField = nullptr;
    decltype(&PQerrorMessage) ErrorMessage = nullptr;
    decltype(&PQclear) Clear = nullptr;
};

// Null when libpq or one of the functions can't be found, so a caller tests Pg() once and not each
// pointer. The static is filled on first use, whichever thread comes first, and the library is
// never closed, so the pointers stay good. Callers ask Handle for a PGconn first; that order keeps
// libpq out of runs without PostgreSQL.
const PgFunctions* Pg() {
    static const PgFunctions* const functions = []() -> const PgFunctions* {
        void* lib = ::dlopen("libpq.so.5", RTLD_NOW);
        if (!lib) return nullptr;
        static PgFunctions f;
        f.GetCancel = reinterpret_cast<decltype(&PQgetCancel)>(::dlsym(lib, "PQgetCancel"));
        f.FreeCancel = reinterpret_cast<decltype(&PQfreeCancel)>(::dlsym(lib, "PQfreeCancel"));
        f.Status = reinterpret_cast<decltype(&PQstatus)>(::dlsym(lib, "PQstatus"));
        f.Cancel = reinterpret_cast<decltype(&PQcancel)>(::dlsym(lib, "PQcancel"));
        f.SendQueryParams = reinterpret_cast<decltype(&PQsendQueryParams)>(::dlsym(lib, "PQsendQueryParams"));
        f.SetSingleRowMode = reinterpret_cast<decltype(&PQsetSingleRowMode)>(::dlsym(lib, "PQsetSingleRowMode"));
        f.GetResult = reinterpret_cast<decltype(&PQgetResult)>(::dlsym(lib, "PQgetResult"));
        f.ResultStatus = reinterpret_cast<decltype(&PQresultStatus)>(::dlsym(lib, "PQresultStatus"));
        f.Fields = reinterpret_cast<decltype(&PQnfields)>(::dlsym(lib, "PQnfields"));
        f.IsNull = reinterpret_cast<decltype(&PQgetisnull)>(::dlsym(lib, "PQgetisnull"));
        f.Value = reinterpret_cast<decltype(&PQgetvalue)>(::dlsym(lib, "PQgetvalue"));
        f.Length = reinterpret_cast<decltype(&PQgetlength)>(::dlsym(lib, "PQgetlength"));
        f.ErrorField = reinterpret_cast<decltype(&PQresultErrorField)>(::dlsym(lib, "PQresultErrorField"));
        f.ErrorMessage = reinterpret_cast<decltype(&PQerrorMessage)>(::dlsym(lib, "PQerrorMessage"));
        f.Clear = reinterpret_cast<decltype(&PQclear)>(::dlsym(lib, "PQclear"));
        if (!f.GetCancel || !f.FreeCancel || !f.Status || !f.Cancel || !f.SendQueryParams || !f.SetSingleRowMode ||
            !f.GetResult || !f.ResultStatus || !f.Fields || !f.IsNull || !f.Value || !f.Length || !f.ErrorField ||
            !f.ErrorMessage || !f.Clear)
            return nullptr;
        return &f;
    }();
    return functions;
}

// The driver's native handle, or null when the driver is of another kind, which is how callers
// find out what they are connected to. The type name must be compared before the cast: the
// QVariant holds the pointer itself, so constData is the address of a pointer and is read through
// once.
template <class T>
T* Handle(const QSqlDatabase& db, const char* typeName) {
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), typeName) != 0) return nullptr;
    return *static_cast<T* const*>(v.constData());
}

// SQLite reads a double-quoted name that is no column as a text literal, so a misspelt column
// would come back as its own name in every row; names in double quotes stay names here.
void NamesStayNames(sqlite3* handle) {
    if (!handle) return;
    // The 0 switches the behaviour off and the null pointer declines the report of the new state.
    // The arguments are variadic, so the null needs its int* type spelled out. DML covers queries,
    // DDL covers the schema's own statements.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, static_cast<int*>(nullptr));
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, static_cast<int*>(nullptr));
}

// Qt keeps its connections in one table for the whole process, and adding a name twice replaces
// the first connection. The counter therefore never repeats a name, even when an earlier
// connection's thread is still busy with a stopped statement.
QString NextConnectionName() {
    static std::atomic<unsigned long long> counter{0};
    return QStringLiteral("vornik-db-%1").arg(++counter);
}

// A name that stays one file name in the knowledge base's folder and one settings group.
bool PlainName(const std::string& name) {
    // Without this "../x" would lead to a file in another folder, and "a/b" would open a group
    // nested in another one in the settings.
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string::npos;
}

// What the connection and its thread share; it outlives either of them.
struct Shared {
    // Lock guards Jobs, Stop and the changes of Idle; RowLock guards Cancelled; HandleLock guards
    // Lite and PgCancel. Name and TimeoutSeconds are set before the thread starts and only read
    // afterwards.
    QString Name;
    int TimeoutSeconds = kDefaultConnectTimeout;
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<std::function<void()>> Jobs;
    bool Stop = false;
    // True while no job is queued or running. It is atomic because the waiter polls it without
    // Lock, but it changes under Lock so that a wait on Changed can't miss the change. Starting
    // true lets a connection that never ran anything be joined at once.
    std::atomic<bool> Idle{true};
    // Held while a row is handed over; a cancel takes it, so no row reaches the loader after it.
    std::mutex RowLock;
    // Set once by Stop and never reset: a stopped connection is not used again.
    bool Cancelled = false;
    std::mutex HandleLock;
    // Borrowed from the Qt connection, which closes it. Work sets it to null under HandleLock
    // before closing, so Stop can't interrupt a handle that is already closed.
    sqlite3* Lite = nullptr;
    // Shared so that the detached thread sending the cancel request keeps the object alive even
    // after Work has let go of it.
    std::shared_ptr<PGcancel> PgCancel;
    // Set by a job when the server ended the session or the link is gone; Broken reports it, and
    // Run then refuses further statements.
    std::atomic<bool> Lost{false};
};

// The share is taken by value, so a detached thread still has its state after the QtConnection is
// gone. Queued jobs are finished before Stop is obeyed, since the loop ends only on an empty
// queue.
void Work(std::shared_ptr<Shared> s) {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(s->Lock);
            s->Changed.wait(lock, [&] { return !s->Jobs.empty() || s->Stop; });
            if (s->Jobs.empty()) break;
            job = std::move(s->Jobs.front());
            s->Jobs.pop_front();
        }
        // Run without Lock held, so that the waiting side can evaluate its condition and the
        // destructor can set Stop while a long statement is still going.
        job();
        {
            std::lock_guard<std::mutex> lock(s->Lock);
            s->Idle = true;
        }
        s->Changed.notify_all();
    }
    {
        // The handles are withdrawn before the connection closes; a Stop arriving at this moment
        // either finishes its interrupt first or finds null.
        std::lock_guard<std::mutex> lock(s->HandleLock);
        s->Lite = nullptr;
        s->PgCancel.reset();
    }
    // The name is missing when OpenWith never ran its job. The inner block matters: removeDatabase
    // expects that no QSqlDatabase copy for the name is left, so db has to be destroyed first.
    if (QSqlDatabase::contains(s->Name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(s->Name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(s->Name);
    }
}

// What a connection is opened with, read from the settings on the loader's thread.
struct ConnectionParams {
    QString Driver;
    QString Database;
    QString Host;
    int Port = -1;
    QString User;
    QString Options;
    std::string Shown;  // the database as a message names it
};

// One statement with its outcome, shared by both threads. Ok and Error belong to the connection's
// thread until Execute reports that the job ended; after a stopped wait the caller must not read
// them.
struct Job {
    std::string Sql;
    std::vector<std::string> Params;
    RowVisitor OnRow;
    bool Ok = false;
    std::string Error;
};

// Walks the statement's rows on the connection's thread. Ok becomes true at the end of the rows or
// when the visitor wants no more; a failed step leaves Ok false with SQLite's message, and a
// cancel leaves it false with none.
void RunSqlite(Shared& s, Job& job) {
    sqlite3* db = s.Lite;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, job.Sql.c_str(), static_cast<int>(job.Sql.size()), &st, nullptr) != SQLITE_OK) {
        job.Error = sqlite3_errmsg(db);
        return;
    }
    // Finalizes the statement on each way out below, the early returns included; a statement left
    // open would keep the database from closing properly.
    struct Finalize {
        sqlite3_stmt* st;
        ~Finalize() { sqlite3_finalize(st); }
    } finalize{st};
    // SQLite counts parameters from 1, so Params[0] goes to the first "?". The values are bound as
    // text, with their byte length, and SQLITE_TRANSIENT makes SQLite take its own copy.
    for (std::size_t i = 0; i < job.Params.size(); ++i)
        sqlite3_bind_text(st, static_cast<int>(i + 1), job.Params[i].data(), static_cast<int>(job.Params[i].size()),
                          SQLITE_TRANSIENT);
    const int count = sqlite3_column_count(st);
    // One row buffer serves the whole walk, so a visitor has to copy what it wants to keep: the
    // next step overwrites the cells.
    std::vector<DbValue> row(static_cast<std::size_t>(count));
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            job.Error = sqlite3_errmsg(db);
            return;
        }
        for (int i = 0; i < count; ++i) {
            DbValue& cell = row[static_cast<std::size_t>(i)];
            // The type is read before the text, because sqlite3_column_text may convert the value
            // and the type is not defined after that.
            const int type = sqlite3_column_type(st, i);
            cell.Null = type == SQLITE_NULL;
            if (cell.Null) {
                cell.Text.clear();
            } else if (type == SQLITE_FLOAT) {
                // SQLite's own text for a whole REAL is "3.0"; ValueText makes it "3", the same
                // form the Qt path gives.
                cell.Text = ValueText(QVariant(sqlite3_column_double(st, i)));
            } else {
                // The text is fetched first, then its length: sqlite3_column_bytes then counts the
                // bytes of the UTF-8 text just made, and zero bytes inside it are kept.
                const unsigned char* text = sqlite3_column_text(st, i);
                cell.Text.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
            }
        }
        // The check and the call to the visitor share one lock. Stop takes the same lock, so when
        // it returns no visitor is running and none will start, and the caller's variables that
        // the visitor refers to may go out of scope.
        std::lock_guard<std::mutex> lock(s.RowLock);
        if (s.Cancelled) return;
        if (!job.OnRow(row)) break;
    }
    job.Ok = true;
}

// "?" placeholders as PostgreSQL numbers them, outside quoted names and texts.
std::string Numbered(const std::string& sql) {
    std::string out;
    char quote = 0;
    int n = 0;
    for (char c : sql) {
        if (quote) {
            // A doubled quote needs no case of its own: in "a""b?" the second quote closes the
            // name and the third opens it again at once, so the "?" still counts as quoted.
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '?') {
            out += '$' + std::to_string(++n);
            continue;
        }
        out += c;
    }
    return out;
}

// PostgreSQL is read through libpq itself: every value comes as the text the server writes
// (a time with its zone, bytes in its escaped form), which it reads back unchanged when the
// value is bound for a choice; the values travel apart from the one statement, which the
// server runs alone.
void RunPostgres(Shared& s, PGconn* pg, Job& job) {
    // Pg() can't be null here: Run tests it before coming this way.
    const PgFunctions& f = *Pg();
    const std::string sql = Numbered(job.Sql);
    std::vector<const char*> values;
    values.reserve(job.Params.size());
    // The pointers refer into job.Params, which must stay unchanged until the statement has been
    // sent. libpq reads text parameters up to their zero byte, so no lengths are passed; without
    // type numbers the server infers each type from where the parameter stands.
    for (const std::string& p : job.Params) values.push_back(p.c_str());
    auto lost = [&] {
        if (f.Status(pg) == CONNECTION_BAD) s.Lost = true;
    };
    if (!f.SendQueryParams(pg, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr,
                           0)) {
        job.Error = ToU8(QString::fromUtf8(f.ErrorMessage(pg)).simplified());
        lost();
        return;
    }
    // Rows one at a time: a long list is never held twice.
    f.SetSingleRowMode(pg);
    // more turns false when the visitor has had enough or the wait was stopped, failed when the
    // server reports an error. Neither ends the loop: the remaining results are still fetched and
    // cleared, only no longer handed over.
    bool more = true, failed = false;
    std::vector<DbValue> row;
    // Every result is taken, so the connection is ready for the next statement.
    while (PGresult* r = f.GetResult(pg)) {
        const ExecStatusType status = f.ResultStatus(r);
        if (status == PGRES_SINGLE_TUPLE && more && !failed) {
            // In single-row mode each result holds one row, hence the row number 0 below. An empty
            // PGRES_TUPLES_OK result closes a successful list and matches neither branch.
            const int count = f.Fields(r);
            row.resize(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                DbValue& cell = row[static_cast<std::size_t>(i)];
                cell.Null = f.IsNull(r, 0, i) != 0;
                if (cell.Null) cell.Text.clear();
                else cell.Text.assign(f.Value(r, 0, i), static_cast<std::size_t>(f.Length(r, 0, i)));
            }
            std::lock_guard<std::mutex> lock(s.RowLock);
            if (s.Cancelled || !job.OnRow(row)) more = false;
        } else if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && !failed) {
            // Only the first failure is recorded; a later one would overwrite the reason that
            // matters.
            failed = true;
            const char* state = f.ErrorField(r, PG_DIAG_SQLSTATE);
            const std::string code = state ? state : "";
            // The database's own words with their code, as one line.
            job.Error = ToU8(QString::fromUtf8(f.ErrorMessage(pg)).simplified());
            // A missing table, for instance, ends in " (42P01)".
            if (!code.empty()) job.Error += " (" + code + ")";
            // Class 08 is a connection failure, and 57P01 a session ended by the administrator. A
            // cancelled statement has 57014, which doesn't begin with "57P", so on its own it
            // doesn't mark the connection as lost.
            if (code.rfind("57P", 0) == 0 || code.rfind("08", 0) == 0) s.Lost = true;
        }
        f.Clear(r);
    }
    lost();
    if (s.Cancelled) return;
    job.Ok = !failed;
}

// The loader's side of a connection. OpenWith comes first and once, then statements one at a time,
// since Execute returns only when its job has ended or the wait was stopped. kind_, cancelled_ and
// broken_ are touched on the loader's thread alone; whatever both threads need lives in Shared.
class QtConnection : public IConnection {
public:
    QtConnection(IWaiter* waiter, int timeout) : waiter_(waiter), s_(std::make_shared<Shared>()) {
        s_->Name = NextConnectionName();
        s_->TimeoutSeconds = timeout;
        thread_ = std::thread(Work, s_);
    }
    ~QtConnection() override {
        {
            std::lock_guard<std::mutex> lock(s_->Lock);
            s_->Stop = true;
        }
        s_->Changed.notify_all();
        // A thread still inside a stopped statement ends on its own when that returns.
        if (s_->Idle) thread_.join();
        else thread_.detach();
    }

    bool OpenWith(const ConnectionParams& params, std::string& error) {
        // The closure holds result, params and the share by value, never this or error: if the
        // user stops the wait, the attempt may still be running when the QtConnection is gone.
        auto result = std::make_shared<std::pair<bool, std::string>>(false, std::string());
        std::shared_ptr<Shared> s = s_;
        const bool ended = Execute([s, params, result] {
            QSqlDatabase db = QSqlDatabase::addDatabase(params.Driver, s->Name);
            db.setDatabaseName(params.Database);
            // Settings that are absent are not passed on, which leaves the driver's own defaults
            // in force.
            if (!params.Host.isEmpty()) db.setHostName(params.Host);
            if (params.Port >= 0) db.setPort(params.Port);
            if (!params.User.isEmpty()) db.setUserName(params.User);
            if (!params.Options.isEmpty()) db.setConnectOptions(params.Options);
            if (!db.open()) {
                result->second = ErrorText(db.lastError());
                return;
            }
            // The handles are published under HandleLock because Stop reads them from the other
            // thread. The cancel object is made here, once, so that Stop never has to touch the
            // PGconn while a statement uses it.
            std::lock_guard<std::mutex> lock(s->HandleLock);
            if (sqlite3* lite = Handle<sqlite3>(db, "sqlite3*")) {
                NamesStayNames(lite);
                s->Lite = lite;
            }
            if (PGconn* pg = Handle<PGconn>(db, "pg_conn*"); pg && Pg())
                s->PgCancel.reset(Pg()->GetCancel(pg), Pg()->FreeCancel);
            result->first = true;
        });
        kind_ = params.Driver == QLatin1String("QSQLITE") ? Dialect::SQLite
                : params.Driver == QLatin1String("QPSQL") ? Dialect::PostgreSQL
                                                        : Dialect::Other;
        if (!ended) {
            error = Cancelled() ? "подключение прервано пользователем"_cp : std::string();
            return false;
        }
        if (!result->first) error = Explained(result->second);
        return result->first;
    }

    Dialect Kind() const override { return kind_; }
    bool Cancelled() const override { return cancelled_; }
    // Either side can end a connection: broken_ after the user's stop, Lost when the server or the
    // link failed.
    bool Broken() const override { return broken_ || s_->Lost; }

    // Picks one of three readers on the connection's thread: RunSqlite with an SQLite handle,
    // RunPostgres with a PGconn and libpq at hand, otherwise QSqlQuery. False leaves a cp1251
    // reason in error; rows handed over before a failure are not taken back, so the visitor's side
    // has to discard them.
    bool Run(const std::string& sql, const std::vector<std::string>& params, const RowVisitor& onRow,
             std::string& error) override {
        error.clear();
        if (Broken()) {
            error = "соединение с базой данных потеряно"_cp;
            return false;
        }
        auto job = std::make_shared<Job>();
        // The texts, values and visitor are copied, because a stopped statement may go on after
        // the caller's own have been destroyed.
        job->Sql = sql;
        job->Params = params;
        job->OnRow = onRow;
        std::shared_ptr<Shared> s = s_;
        const bool ended = Execute([s, job] {
            // SQLite is read through its own interface: its texts are UTF-8 already, and a long
            // list is not converted twice on the way.
            if (s->Lite) return RunSqlite(*s, *job);
            // The false keeps Qt from quietly reopening a closed connection.
            QSqlDatabase db = QSqlDatabase::database(s->Name, false);
            if (PGconn* pg = Handle<PGconn>(db, "pg_conn*"); pg && Pg()) return RunPostgres(*s, pg, *job);
            QSqlQuery query(db);
            // Rows are read once and in order, so the driver need not keep those already passed.
            query.setForwardOnly(true);
            auto failed = [&](const QSqlError& e) {
                job->Error = ErrorText(e);
                // A session the server ended, or a connection gone: a new one is needed.
                const QString code = e.nativeErrorCode();
                if (code.startsWith(QLatin1String("57P")) || code.startsWith(QLatin1String("08")) || !db.isOpen())
                    s->Lost = true;
                if (PGconn* pg = Handle<PGconn>(db, "pg_conn*"); pg && Pg() && Pg()->Status(pg) == CONNECTION_BAD) s->Lost = true;
            };
            // A statement without values is run as it is: a server prepares SELECTs only.
            if (job->Params.empty()) {
                if (!query.exec(U8(job->Sql))) return failed(query.lastError());
            } else {
                if (!query.prepare(U8(job->Sql))) return failed(query.lastError());
                for (const std::string& p : job->Params) query.addBindValue(U8(p));
                if (!query.exec()) return failed(query.lastError());
            }
            const int count = query.record().count();
            std::vector<DbValue> row(static_cast<std::size_t>(count));
            while (query.next()) {
                for (int i = 0; i < count; ++i) {
                    const QVariant v = query.value(i);
                    DbValue& cell = row[static_cast<std::size_t>(i)];
                    cell.Null = v.isNull();
                    if (cell.Null) cell.Text.clear();
                    else cell.Text = ValueText(v);
                }
                std::lock_guard<std::mutex> lock(s->RowLock);
                if (s->Cancelled) return;
                if (!job->OnRow(row)) break;
            }
            // next() returns false at the end of the rows and on an error alike; only lastError
            // tells them apart.
            if (query.lastError().isValid()) return failed(query.lastError());
            job->Ok = true;
        });
        if (!ended) {
            error = "запрос прерван пользователем"_cp;
            return false;
        }
        if (!job->Ok) error = Explained(job->Error);
        return job->Ok;
    }

    bool Tables(std::vector<TableEntry>& tables, std::string& error) override {
        tables.clear();
        switch (kind_) {
        case Dialect::SQLite:
            // The underscore is a wildcard in LIKE, so it is escaped: "sqlite_sequence" is left
            // out while a user's "sqlitebooks" stays in.
            return Run("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                       {},
                       [&](const std::vector<DbValue>& row) {
                           tables.push_back({std::string(), row[0].Text, true});
                           return true;
                       },
                       error);
        case Dialect::PostgreSQL:
            // The third column says whether the schema is on the session's search path, that is,
            // whether the table can be found without naming its schema. SQLite and the other
            // drivers put true there and leave the schema empty.
            return Run("SELECT table_schema, table_name, table_schema = ANY (current_schemas(false)) FROM "
                       "information_schema.tables WHERE table_schema NOT IN ('pg_catalog', 'information_schema')",
                       {},
                       [&](const std::vector<DbValue>& row) {
                           // A boolean arrives as "t" through libpq and as "true" when the row was
                           // read through QVariant.
                           tables.push_back({row[0].Text, row[1].Text, row[2].Text == "true" || row[2].Text == "t"});
                           return true;
                       },
                       error);
        case Dialect::Other: break;
        }
        auto names = std::make_shared<QStringList>();
        std::shared_ptr<Shared> s = s_;
        if (!Execute([s, names] { *names = QSqlDatabase::database(s->Name, false).tables(QSql::AllTables); })) {
            error = "запрос прерван пользователем"_cp;
            return false;
        }
        for (const QString& n : *names) tables.push_back({std::string(), ToU8(n), true});
        return true;
    }

    bool Columns(const TableEntry& table, std::vector<std::string>& columns, std::string& error) override {
        columns.clear();
        auto add = [&](const std::vector<DbValue>& row) {
            columns.push_back(row[0].Text);
            return true;
        };
        switch (kind_) {
        case Dialect::SQLite: return Run("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table.Name}, add, error);
        case Dialect::PostgreSQL:
            return Run("SELECT column_name FROM information_schema.columns WHERE table_schema = ? AND table_name = ? "
                       "ORDER BY ordinal_position",
                       {table.Schema, table.Name}, add, error);
        case Dialect::Other: break;
        }
        auto names = std::make_shared<QStringList>();
        std::shared_ptr<Shared> s = s_;
        const QString name = U8(table.Name);
        if (!Execute([s, names, name] {
                const QSqlRecord r = QSqlDatabase::database(s->Name, false).record(name);
                for (int i = 0; i < r.count(); ++i) names->push_back(r.fieldName(i));
            })) {
            error = "запрос прерван пользователем"_cp;
            return false;
        }
        for (const QString& n : *names) columns.push_back(ToU8(n));
        return true;
    }

    // The return value says whether the question could be answered, readOnly is the answer. When
    // the session can write, the function still returns true, with the explanation in error.
    bool ReadOnly(bool& readOnly, std::string& error) override {
        error.clear();
        readOnly = false;
        if (kind_ == Dialect::SQLite) {
            // SQLite answers 1 for read-only, 0 for writable and -1 for an unknown database name;
            // only 1 counts, so a missing handle reads as not read-only.
            auto ro = std::make_shared<int>(-1);
            std::shared_ptr<Shared> s = s_;
            if (!Execute([s, ro] {
                    std::lock_guard<std::mutex> lock(s->HandleLock);
                    if (s->Lite) *ro = sqlite3_db_readonly(s->Lite, "main");
                })) {
                error = "запрос прерван пользователем"_cp;
                return false;
            }
            readOnly = *ro == 1;
            if (!readOnly) error = "файл базы данных открыт не только для чтения"_cp;
            return true;
        }
        if (kind_ != Dialect::PostgreSQL) {
            readOnly = true;
            return true;
        }
        std::string value;
        // This asks for the setting that Open passes in the connection options, as the session
        // really has it. One row is enough, and the visitor's false ends the walk without making
        // it a failure.
        if (!Run("SHOW default_transaction_read_only", {},
                 [&](const std::vector<DbValue>& row) {
                     value = row[0].Text;
                     return false;
                 },
                 error))
            return false;
        readOnly = value == "on";
        if (!readOnly) error = "сеанс базы данных разрешает запись (default_transaction_read_only = "_cp + value + ")";
        return true;
    }

private:
    // Runs job on the connection's thread and waits for it. False when the user stopped the
    // wait before it ended.
    bool Execute(std::function<void()> job) {
        {
            // Idle turns false in the same locked step that queues the job. Were it set later, the
            // wait below could see the old true and return before the job had run.
            std::lock_guard<std::mutex> lock(s_->Lock);
            s_->Idle = false;
            s_->Jobs.push_back(std::move(job));
        }
        s_->Changed.notify_all();
        // Cancelled() speaks of the latest call only; broken_ is what lasts.
        cancelled_ = false;
        if (waiter_) {
            bool stopped = false;
            // The first function tells when the wait may end, the second is the user's stop. A
            // stop that comes after the job ended, or a second one, does nothing, so a finished
            // statement doesn't cost the connection.
            waiter_->Wait([&] { return stopped || s_->Idle.load(); },
                          [&] {
                              if (stopped || s_->Idle) return;
                              Stop();
                              stopped = true;
                          });
            if (stopped) return false;
        } else {
            // Without a waiter the call blocks until the job ends, and nothing can stop it.
            std::unique_lock<std::mutex> lock(s_->Lock);
            s_->Changed.wait(lock, [&] { return s_->Idle.load(); });
        }
        return true;
    }

    // The order matters: first rows are shut off, then the database is told to give up. Taking
    // RowLock may wait for a row being handed over at that moment, after which no other follows.
    // The interrupt itself only asks, so the thread may still be busy when this returns.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(s_->RowLock);
            s_->Cancelled = true;
        }
        cancelled_ = true;
        broken_ = true;
        std::lock_guard<std::mutex> lock(s_->HandleLock);
        // HandleLock is held across the interrupt, which keeps Work from closing the handle in the
        // middle of it.
        if (s_->Lite) sqlite3_interrupt(s_->Lite);
        if (s_->PgCancel) {
            // The cancel request is a connection of its own; a server that does not answer it
            // must not hold the loader.
            std::thread([cancel = s_->PgCancel] {
                // PQcancel wants a buffer for its reason; the outcome is not used, because the
                // loader has already stopped waiting.
                char why[256];
                Pg()->Cancel(cancel.get(), why, sizeof why);
            }).detach();
        }
    }

    // The database's reason after a Russian sentence where the fault is a common one.
    std::string Explained(const std::string& reason) const {
        // Recognises common faults by the words in the driver's UTF-8 text and returns cp1251.
        // With a timeout of 5, "database is locked" gets a prefix saying that 5 seconds of waiting
        // ran out; an unknown reason comes back without a prefix. The seconds are those given to
        // the driver, not measured.
        std::string ru;
        if (reason.find("database is locked") != std::string::npos)
            ru = "файл базы данных занят другой программой, ожидание "_cp + std::to_string(s_->TimeoutSeconds) + " с истекло: "_cp;
        else if (reason.find("timeout expired") != std::string::npos)
            ru = "сервер не ответил за "_cp + std::to_string(s_->TimeoutSeconds) + " с: "_cp;
        else if (reason.find("read-only transaction") != std::string::npos)
            ru = "соединение только для чтения: "_cp;
        std::string text;
        common::Utf8ToCp1251(reason, text);
        // The exact conversion is preferred; if it yields no text, the lossy one still gives the
        // user something to read.
        return ru + (text.empty() ? common::Utf8ToCp1251Lossy(reason) : text);
    }

    IWaiter* waiter_;
    std::shared_ptr<Shared> s_;
    std::thread thread_;
    Dialect kind_ = Dialect::Other;
    bool cancelled_ = false;
    bool broken_ = false;
};

}  // namespace

QtConnector::QtConnector(std::string settingsFile) : settingsFile_(std::move(settingsFile)) {}

QtConnector::~QtConnector() = default;

std::string QtConnector::SettingsFile() const {
    // A file given to the constructor wins; otherwise it is the user's own vornik/databases.ini
    // where Qt keeps settings.
    if (!settingsFile_.empty()) return settingsFile_;
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("vornik"), QStringLiteral("databases"));
    return s.fileName().toStdString();
}

// Turns a name into an open connection, or returns null with the reason in error. A settings group
// with a driver describes the source completely; without one the name must be an SQLite file in
// the knowledge base's folder. On both ways the read-only and timeout options for SQLite are added
// here.
std::unique_ptr<IConnection> QtConnector::Open(const std::string& databaseName, const std::string& kbFileName,
                                               std::string& error, IWaiter* waiter) {
    error.clear();
    // Qt's SQL drivers need an application object, and a front end without Qt has none. It is made
    // at the first opening and kept in app_ for the later ones.
    if (!QCoreApplication::instance() && !app_) {
        // The application object sets the C locale from the environment; the programs format
        // numbers themselves and keep the locale their front end chose.
        const std::string saved = std::setlocale(LC_ALL, nullptr);
        // QCoreApplication keeps references to argc and argv for its whole life, so they can't be
        // locals of this call.
        static int argc = 1;
        static char name[] = "vornik";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
        std::setlocale(LC_ALL, saved.c_str());
    }
    if (!PlainName(databaseName)) {
        error = "недопустимое имя базы данных \""_cp + databaseName + "\""_cp;
        return nullptr;
    }
    const QString settingsPath = QString::fromStdString(SettingsFile());
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.beginGroup(Q(databaseName));
    ConnectionParams params;
    params.Driver = settings.value(QStringLiteral("driver")).toString().trimmed();
    bool timeoutOk = false;
    int timeout = settings.value(QStringLiteral("connect_timeout")).toInt(&timeoutOk);
    // Missing, unreadable, zero and negative values all give the default; a zero passed on to
    // libpq would mean waiting without limit.
    if (!timeoutOk || timeout <= 0) timeout = kDefaultConnectTimeout;

    if (!params.Driver.isEmpty()) {
        if (!QSqlDatabase::isDriverAvailable(params.Driver)) {
            error = "нет драйвера базы данных "_cp + Cp(params.Driver) + " (описание "_cp + databaseName + " в "_cp +
                    common::PathFromNative(settingsPath.toStdString()) + ")"_cp;
            return nullptr;
        }
        params.Database = settings.value(QStringLiteral("database")).toString();
        params.Host = settings.value(QStringLiteral("host")).toString();
        bool portOk = false;
        const int port = settings.value(QStringLiteral("port")).toInt(&portOk);
        // Without a readable number Port stays -1, and OpenWith then leaves the driver's default
        // port.
        if (portOk) params.Port = port;
        params.User = settings.value(QStringLiteral("user")).toString();
        QStringList options;
        const QString own = settings.value(QStringLiteral("options")).toString();
        if (params.Driver == QLatin1String("QPSQL")) {
            // The server settings the user gives under libpq's "options" join the loader's own,
            // which come after them, so that the settings cannot turn them off: a second
            // "options" would replace the first one whole.
            QString serverOptions;
            // With "sslmode=require;options='-c search_path=kb'" the first item goes on as it is,
            // and the second leaves "-c search_path=kb " in serverOptions. The final text ends in
            // options='-c search_path=kb -c default_transaction_read_only=on'. Only the first '='
            // splits an item, so those inside the value survive.
            for (const QString& item : own.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const qsizetype eq = item.indexOf(QLatin1Char('='));
                if (eq < 0 || item.left(eq).trimmed() != QLatin1String("options")) {
                    options << item;
                    continue;
                }
                QString value = item.mid(eq + 1).trimmed();
                // The outer quotes come off because the joined text is quoted again as a whole
                // below.
                if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
                    value = value.mid(1, value.size() - 2);
                serverOptions += value + QLatin1Char(' ');
            }
            options << QStringLiteral("connect_timeout=%1").arg(timeout) << QStringLiteral("application_name=vornik")
                    << QStringLiteral("options='%1-c default_transaction_read_only=on'").arg(serverOptions);
        } else if (params.Driver == QLatin1String("QSQLITE")) {
            if (!own.isEmpty()) options << own;
            // The driver counts this timeout in milliseconds, the settings in seconds: 5 becomes
            // 5000.
            options << QStringLiteral("QSQLITE_OPEN_READONLY") << QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeout * 1000);
        } else if (!own.isEmpty()) {
            options << own;
        }
        params.Options = options.join(QLatin1Char(';'));
    } else {
        std::string folder = kbFileName;
        // The folder keeps its slash, so "kb/plants" gives "kb/"; a name without a slash gives an
        // empty folder, and the file is looked for in the current directory.
        const std::size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
        std::string file;
        // When both files exist, ".sqlite" wins.
        for (const char* ext : {".sqlite", ".db"}) {
            const std::string candidate = folder + databaseName + ext;
            if (common::FileExists(candidate)) {
                file = candidate;
                break;
            }
        }
        if (file.empty()) {
            error = "база данных "_cp + databaseName + " не найдена: нет файла "_cp + folder + databaseName +
                    ".sqlite или .db и нет описания ["_cp + databaseName + "] в "_cp +
                    common::PathFromNative(settingsPath.toStdString());
            return nullptr;
        }
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
            error = "нет драйвера базы данных QSQLITE"_cp;
            return nullptr;
        }
        params.Driver = QStringLiteral("QSQLITE");
        params.Database = QString::fromStdString(common::NativePath(file));
        params.Options = QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(timeout * 1000);
        // Set for a file found this way alone, so that a failure to open names the file; for a
        // source from the settings the message is the driver's reason by itself.
        params.Shown = file;
    }
    auto connection = std::make_unique<QtConnection>(waiter, timeout);
    std::string why;
    // On failure the unique_ptr destroys the connection, which also ends its thread.
    if (!connection->OpenWith(params, why)) {
        error = params.Shown.empty() ? why : params.Shown + ": "_cp + why;
        return nullptr;
    }
    return connection;
}

}  // namespace vornik::db
