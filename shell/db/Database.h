#pragma once
// How the database frame loader reaches a database: by name, through a connector the front end
// hands in. Every text is cp1251; values always travel as bound parameters, never inside the
// statement's text, and every failure comes back as a readable text.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vornik::db {

// One row: the result's column names (the same object for every row) and the row's values as
// text (NULL as an empty text).
using RowVisitor = std::function<void(const std::vector<std::string>& columns, const std::vector<std::string>& values)>;

class IConnection {
public:
    virtual ~IConnection() = default;
    // Runs sql with one "?" per entry of params, bound in order, and hands every row to
    // onRow. False, with the database's reason in error, when the statement fails at any point.
    virtual bool Run(const std::string& sql, const std::vector<std::string>& params, const RowVisitor& onRow,
                     std::string& error) = 0;
};

class IConnector {
public:
    virtual ~IConnector() = default;
    // The database a knowledge base names databaseName, for the knowledge base file
    // kbFileName (its folder may hold the database). Null, with the reason in error, when it
    // cannot be reached.
    virtual std::unique_ptr<IConnection> Open(const std::string& databaseName, const std::string& kbFileName,
                                              std::string& error) = 0;
};

}  // namespace vornik::db
