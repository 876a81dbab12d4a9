// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Databases through Qt SQL. A database name resolves, in this order, to the connection the
// user's settings describe under that name (driver, database, host, port, user, options,
// connect_timeout), or to an SQLite file of that name (".sqlite", then ".db") beside the
// knowledge base. Every connection only reads: SQLite files are opened read-only, PostgreSQL
// sessions start with default_transaction_read_only. No password is read from the settings:
// server passwords come from the driver's own mechanisms (for PostgreSQL its password file,
// ~/.pgpass or PGPASSFILE).
#include <memory>
#include <string>

#include "shell/db/Database.h"

class QCoreApplication;

namespace vornik::db {

// The decimal point of the user's locale as Qt gives it (UTF-8), for common::UserLocale: the
// terminal program takes its locale by the same rule as the windows.
std::string SystemDecimalPoint();

// Seconds a connection may take to open, and an SQLite file may stay locked, unless the
// settings say otherwise.
inline constexpr int kDefaultConnectTimeout = 10;

class QtConnector : public IConnector {
public:
    // settingsFile: an INI file to read the connections from; empty for the user's own
    // settings (~/.config/vornik/databases.ini).
    explicit QtConnector(std::string settingsFile = {});
    ~QtConnector() override;

    std::unique_ptr<IConnection> Open(const std::string& databaseName, const std::string& kbFileName,
                                      std::string& error, IWaiter* waiter = nullptr) override;

    // The settings file in use (native path).
    std::string SettingsFile() const;

private:
    std::string settingsFile_;
    // Qt loads its SQL drivers only under an application object; a terminal program has none.
    std::unique_ptr<QCoreApplication> app_;
};

}  // namespace vornik::db
