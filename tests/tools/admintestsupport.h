#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QProcess;

namespace tv::test {

// One run of the built tarvolin-admin.
struct AdminRun {
    int exitCode = -1;
    bool finished = false;
    QString out;
    QString err;
};

// Runs tarvolin-admin with the test's environment, without the variables that the tool reads
// (passwords, data folder) unless `env` sets them, and without a controlling terminal, so that a
// missing password is an error instead of a prompt that would wait forever.
AdminRun runAdmin(const QStringList& args, const QHash<QString, QString>& env = {});
// The same run started and left running, for a test that works beside it or stops it; a terminal, when
// `terminalFd` is given, is its stdout and stderr.
std::unique_ptr<QProcess> startAdmin(const QStringList& args, int terminalFd = -1);

// Reads a SQLite file directly, independently of the platform's classes.
class SqliteFile {
public:
    explicit SqliteFile(const QString& path);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    bool isOpen() const { return db_.isOpen(); }
    QList<QVariantList> rows(const QString& sql, const QVariantList& params = {});
    QVariant value(const QString& sql, const QVariantList& params = {});
    QSqlDatabase& db() { return db_; }

private:
    QString connection_;
    QSqlDatabase db_;
};

// Runs one changing statement on a SQLite file; false when it fails.
bool execOnFile(const QString& path, const QString& sql);

// Opens a database of the test PostgreSQL server; throws when it cannot.
class PgConnection {
public:
    explicit PgConnection(const QString& database);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    QList<QVariantList> rows(const QString& sql, const QVariantList& params = {});
    QVariant value(const QString& sql, const QVariantList& params = {});

private:
    QString connection_;
    QSqlDatabase db_;
};

// The number of data rows of a CSV file without quoted line breaks (the shared reference files).
qsizetype csvDataLines(const QString& path);

// EAN-13: the digits weighted 1, 3, 1, 3, ... add up to a multiple of 10.
bool eanValid(const QString& code);
// CPF "000.000.000-00" and CNPJ "00.000.000/0000-00" with valid check digits.
bool cpfValid(const QString& text);
bool cnpjValid(const QString& text);

} // namespace tv::test
