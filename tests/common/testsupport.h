#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace tv::test {

// The PostgreSQL server that the test command started. A test that needs it fails (never skips)
// when the environment does not name one.
struct PgServer {
    QString host;
    int port = 5432;
    QString user;
    QString password;
};
PgServer pgServer(); // throws std::runtime_error when TARVOLIN_PGHOST is not set

// Creates an empty database on the test server, in byte order with Unicode case rules like the
// admin tool makes them, and drops it when the guard goes out of scope.
class ScratchPgDatabase {
public:
    explicit ScratchPgDatabase(const QString& prefix);
    ~ScratchPgDatabase();
    ScratchPgDatabase(const ScratchPgDatabase&) = delete;
    ScratchPgDatabase& operator=(const ScratchPgDatabase&) = delete;
    const QString& name() const { return name_; }

private:
    QString name_;
};

// Runs a statement on the server's maintenance database (CREATE/DROP DATABASE).
void pgAdminExec(const QString& sql);

// Runs the built tarvolin-admin with no terminal to prompt on (a database password, when given,
// travels in its environment); gives its exit code and passes its error text to the test log.
int runAdminTool(const QStringList& args, const QString& dbPassword = QString());
// A ready working directory made by `tarvolin-admin demo`; throws when it cannot be made.
void makeDemo(const QString& dir, bool passwords);
// The same demo with its main database on the test PostgreSQL server, in a new database of that
// name (the caller drops it).
void makeServerDemo(const QString& dir, const QString& database, bool passwords);
// A working directory whose settings name the new database `database` on the test server, made with
// the program's tables (`tarvolin-admin settings` and `create`) and, when `generate` gives the
// generator's options ("--cheques", "80", ...), filled by `tarvolin-admin generate`; throws when it
// cannot be made.
void makeServerWorkDir(const QString& dir, const QString& database, bool passwords,
                       const QStringList& generate = {});

// Runs a statement on a SQLite file from outside the program, as the business's other software or
// an installer would change it; throws std::runtime_error when it fails.
void execOnSqliteFile(const QString& file, const QString& sql, const QVariantList& params = {});
// Writes fields of the settings record (table `path`) of a working directory's dblocal.db.
void setPath(const QString& workDir, const QVariantMap& values);
// Copies a folder with everything in it; throws std::runtime_error when a file cannot be copied.
void copyTree(const QString& from, const QString& to);

// The lists the project ships (banks and cities): data/ of the source tree.
QString listsDir();
// A built program of this tree (tarvolin-admin and friends).
QString builtProgram(const QString& name);

} // namespace tv::test
