// Each Open makes its own named Qt connection and removes it when the connection object dies,
// so no Qt connection outlives the query that needed it.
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

#include <sqlite3.h>

#include <atomic>
#include <clocale>
#include <cmath>

#include "common/cp1251.h"
#include "common/files.h"

using namespace common::literals;

namespace vornik::db {

std::string SystemDecimalPoint() { return QLocale().decimalPoint().toStdString(); }

namespace {

QString Q(const std::string& cp1251) { return QString::fromUtf8(common::Cp1251ToUtf8(cp1251)); }
std::string Cp(const QString& s) { return common::Utf8ToCp1251Lossy(s.toUtf8().toStdString()); }

std::string ErrorText(const QSqlError& e) {
    // One line: the reason is shown in a one-line box.
    QString t = e.text().simplified();
    if (t.isEmpty()) t = QStringLiteral("unknown error");
    return Cp(t);
}

// A value as the database would write it: whole doubles without a fraction or an exponent.
QString ValueText(const QVariant& v) {
    if (v.isNull()) return QString();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(static_cast<long long>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    return v.toString();
}

// SQLite reads a double-quoted name that is no column as a text literal, so a misspelt column
// would come back as its own name in every row; names in double quotes stay names here.
void NamesStayNames(const QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return;
    sqlite3* handle = *static_cast<sqlite3* const*>(v.constData());
    if (!handle) return;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, static_cast<int*>(nullptr));
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, static_cast<int*>(nullptr));
}

class QtConnection : public IConnection {
public:
    explicit QtConnection(QString name) : name_(std::move(name)) {}
    ~QtConnection() override {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }

    bool Run(const std::string& sql, const std::vector<std::string>& params, const RowVisitor& onRow,
             std::string& error) override {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(Q(sql))) {
            error = ErrorText(query.lastError());
            return false;
        }
        for (const std::string& p : params) query.addBindValue(Q(p));
        if (!query.exec()) {
            error = ErrorText(query.lastError());
            return false;
        }
        const QSqlRecord record = query.record();
        std::vector<std::string> columns;
        for (int i = 0; i < record.count(); ++i) columns.push_back(Cp(record.fieldName(i)));
        std::vector<std::string> values(columns.size());
        while (query.next()) {
            for (int i = 0; i < record.count(); ++i) values[static_cast<std::size_t>(i)] = Cp(ValueText(query.value(i)));
            onRow(columns, values);
        }
        if (query.lastError().isValid()) {
            error = ErrorText(query.lastError());
            return false;
        }
        return true;
    }

private:
    QString name_;
};

QString NextConnectionName() {
    static std::atomic<unsigned long long> counter{0};
    return QStringLiteral("vornik-db-%1").arg(++counter);
}

// A name that stays one file name in the knowledge base's folder and one settings group.
bool PlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

QtConnector::QtConnector(std::string settingsFile) : settingsFile_(std::move(settingsFile)) {}

QtConnector::~QtConnector() = default;

std::string QtConnector::SettingsFile() const {
    if (!settingsFile_.empty()) return settingsFile_;
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("vornik"), QStringLiteral("databases"));
    return s.fileName().toStdString();
}

std::unique_ptr<IConnection> QtConnector::Open(const std::string& databaseName, const std::string& kbFileName,
                                               std::string& error) {
    error.clear();
    if (!QCoreApplication::instance() && !app_) {
        // The application object sets the C locale from the environment; the programs format
        // numbers themselves and keep the locale their front end chose.
        const std::string saved = std::setlocale(LC_ALL, nullptr);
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
    const QString driver = settings.value(QStringLiteral("driver")).toString().trimmed();

    const QString name = NextConnectionName();
    auto fail = [&](const std::string& why) -> std::unique_ptr<IConnection> {
        error = why;
        QSqlDatabase::removeDatabase(name);
        return nullptr;
    };
    if (!driver.isEmpty()) {
        if (!QSqlDatabase::isDriverAvailable(driver))
            return fail("нет драйвера базы данных "_cp + Cp(driver) + " (описание "_cp + databaseName + " в "_cp +
                        common::PathFromNative(settingsPath.toStdString()) + ")"_cp);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
            db.setDatabaseName(settings.value(QStringLiteral("database")).toString());
            const QString host = settings.value(QStringLiteral("host")).toString();
            if (!host.isEmpty()) db.setHostName(host);
            bool portOk = false;
            const int port = settings.value(QStringLiteral("port")).toInt(&portOk);
            if (portOk) db.setPort(port);
            const QString user = settings.value(QStringLiteral("user")).toString();
            if (!user.isEmpty()) db.setUserName(user);
            const QString options = settings.value(QStringLiteral("options")).toString();
            if (!options.isEmpty()) db.setConnectOptions(options);
            if (!db.open()) {
                const std::string why = ErrorText(db.lastError());
                db = QSqlDatabase();
                return fail(why);
            }
            NamesStayNames(db);
        }
        return std::make_unique<QtConnection>(name);
    }

    std::string folder = kbFileName;
    const std::size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    std::string file;
    for (const char* ext : {".sqlite", ".db"}) {
        const std::string candidate = folder + databaseName + ext;
        if (common::FileExists(candidate)) {
            file = candidate;
            break;
        }
    }
    if (file.empty())
        return fail("база данных "_cp + databaseName + " не найдена: нет файла "_cp + folder + databaseName +
                    ".sqlite или .db и нет описания ["_cp + databaseName + "] в "_cp +
                    common::PathFromNative(settingsPath.toStdString()));
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) return fail("нет драйвера базы данных QSQLITE"_cp);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QString::fromStdString(common::NativePath(file)));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            const std::string why = file + ": "_cp + ErrorText(db.lastError());
            db = QSqlDatabase();
            return fail(why);
        }
        NamesStayNames(db);
    }
    return std::make_unique<QtConnection>(name);
}

}  // namespace vornik::db
