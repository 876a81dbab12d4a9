// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the database frame loader reaches a database: by name, through a connector the front end
// hands in. At this border every text is UTF-8, as the databases keep it (the loader converts
// to cp1251 only what it shows); values always travel as bound parameters, never inside the
// statement's text; every failure comes back as the database's own reason.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vornik::db {

// One value of a result: its text as the database writes it, or NULL.
struct DbValue {
    std::string Text;
    bool Null = false;
    friend bool operator==(const DbValue&, const DbValue&) = default;
};

// One row, its values by position in the select list. False stops the walk.
using RowVisitor = std::function<bool(const std::vector<DbValue>& row)>;

// A table or view as the database's catalogue spells it; Schema is empty where the database
// has none. Visible: reached by its bare name (PostgreSQL: in the session's search path).
struct TableEntry {
    std::string Schema;
    std::string Name;
    bool Visible = true;
};

enum class Dialect { SQLite, PostgreSQL, Other };

// While a statement runs on another thread, the front end waits here: it returns once
// finished() is true, and may call cancel() on the way when the user asks to stop.
class IWaiter {
public:
    virtual ~IWaiter() = default;
    virtual void Wait(const std::function<bool()>& finished, const std::function<void()>& cancel) = 0;
};

class IConnection {
public:
    virtual ~IConnection() = default;
    virtual Dialect Kind() const = 0;
    // Runs sql with one "?" per entry of params, bound in order, and hands every row to
    // onRow. False, with the database's reason in error, when the statement fails at any point
    // or was cancelled (Cancelled() then tells).
    virtual bool Run(const std::string& sql, const std::vector<std::string>& params, const RowVisitor& onRow,
                     std::string& error) = 0;
    // The tables and views the database lists.
    virtual bool Tables(std::vector<TableEntry>& tables, std::string& error) = 0;
    // The columns of a listed table, in their order.
    virtual bool Columns(const TableEntry& table, std::vector<std::string>& columns, std::string& error) = 0;
    // Whether the session can only read (readOnly; the reason in error when it can write). A
    // session can change its own setting, so this is asked again before every narrowing.
    // False, with the reason, when the question itself failed.
    virtual bool ReadOnly(bool& readOnly, std::string& error) = 0;
    // The last Run ended because the user stopped it.
    virtual bool Cancelled() const = 0;
    // The connection cannot be used any more (a stopped statement that did not end, a lost
    // server): the next query needs a new one.
    virtual bool Broken() const = 0;
};

class IConnector {
public:
    virtual ~IConnector() = default;
    // The database a knowledge base names databaseName (cp1251), for the knowledge base file
    // kbFileName (its folder may hold the database). waiter, when given, is where every
    // statement of the connection is waited for. Null, with the reason in error, when it
    // cannot be reached.
    virtual std::unique_ptr<IConnection> Open(const std::string& databaseName, const std::string& kbFileName,
                                              std::string& error, IWaiter* waiter = nullptr) = 0;
};

}  // namespace vornik::db
