/*
 * Helpers for the admin tool tests. They launch the built tarvolin-admin as a child process with
 * the tool's variables removed from its environment and with no controlling terminal. They open
 * SQLite files and test PostgreSQL databases, and they check generated data: CSV row counts and
 * EAN-13, CPF and CNPJ check digits. SqliteFile and PgConnection both send queries through one
 * shared runner that throws with the SQL text on any failure. Each of them registers a unique Qt
 * connection name and removes it when destroyed, so several can be open at once.
 */
#include "tests/tools/admintestsupport.h"

#include "tests/common/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <stdexcept>
#include <unistd.h>

namespace tv::test {

namespace {

// Qt keeps named connections in one process-wide registry, so each helper object gets a fresh
// UUID-suffixed name and two objects on the same file never collide.
QString uniqueConnection(const QString& prefix) {
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Binds params positionally in list order. Each result row becomes a list holding every column, so
// a statement with no result set returns an empty list.
QList<QVariantList> runQuery(QSqlDatabase& db, const QString& sql, const QVariantList& params) {
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw std::runtime_error((sql + ": " + q.lastError().text()).toStdString());
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec())
        throw std::runtime_error((sql + ": " + q.lastError().text()).toStdString());
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

// An invalid QVariant stands for no rows, which callers test with isValid().
QVariant firstValue(const QList<QVariantList>& rows) {
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

QString digitsOf(const QString& text) {
    return QString(text).remove(QRegularExpression("[^0-9]"));
}

// Check digit by the "times ten, modulo eleven, modulo ten" form of the mod-11 rule.
bool checkDigitsHold(const QString& digits, const QList<QList<int>>& weights) {
    // Each weight list covers the digits before one check digit, which sits right after them: the
    // nine CPF weights check digit 9 and the ten weights check digit 10. Example: a weighted sum
    // of 162 gives 1620 % 11 = 3, so that digit must be 3; a remainder of 10 becomes 0 by the
    // final % 10.
    for (const QList<int>& w : weights) {
        int sum = 0;
        for (qsizetype i = 0; i < w.size(); ++i)
            sum += digits.at(i).digitValue() * w.at(i);
        if ((sum * 10) % 11 % 10 != digits.at(w.size()).digitValue())
            return false;
    }
    return true;
}

} // namespace

namespace {

// The three variables are removed so that nothing set in the developer's shell reaches a run;
// runAdmin adds back only what a test passes.
QProcessEnvironment adminEnvironment() {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"TARVOLIN_DB_PASSWORD", "TARVOLIN_USER_PASSWORD", "TARVOLIN_DATA_DIR"})
        e.remove(name);
    return e;
}

} // namespace

std::unique_ptr<QProcess> startAdmin(const QStringList& args, int terminalFd) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(adminEnvironment());
    // Runs in the child before exec: setsid detaches it from any controlling terminal, and a given
    // terminalFd replaces stdout and stderr, so the tool writes to that terminal instead of
    // QProcess's pipes.
    p->setChildProcessModifier([terminalFd] {
        ::setsid();
        if (terminalFd >= 0) {
            ::dup2(terminalFd, STDOUT_FILENO);
            ::dup2(terminalFd, STDERR_FILENO);
        }
    });
    p->start(builtProgram("tarvolin-admin"), args);
    if (!p->waitForStarted())
        throw std::runtime_error("tarvolin-admin did not start");
    return p;
}

AdminRun runAdmin(const QStringList& args, const QHash<QString, QString>& env) {
    QProcess p;
    QProcessEnvironment e = adminEnvironment();
    for (auto it = env.begin(); it != env.end(); ++it)
        e.insert(it.key(), it.value());
    p.setProcessEnvironment(e);
    p.setChildProcessModifier([] { ::setsid(); });
    p.start(builtProgram("tarvolin-admin"), args);
    AdminRun run;
    // Ten minutes at most; finished stays false on a timeout or when the program could not start.
    run.finished = p.waitForFinished(600000);
    if (!run.finished)
        p.kill();
    // A crash or the kill above gives -1 instead of an exit code.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

SqliteFile::SqliteFile(const QString& path) : connection_(uniqueConnection("sqlitefile-")) {
    db_ = QSqlDatabase::addDatabase("QSQLITE", connection_);
    db_.setDatabaseName(path);
    // Checked first because opening a missing path would create a new empty SQLite file instead of
    // failing.
    if (!QFile::exists(path) || !db_.open())
        throw std::runtime_error(("cannot open " + path).toStdString());
}

SqliteFile::~SqliteFile() {
    db_.close();
    // The handle is dropped before removeDatabase, which Qt warns about while a QSqlDatabase still
    // refers to the connection.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
}

QList<QVariantList> SqliteFile::rows(const QString& sql, const QVariantList& params) {
    return runQuery(db_, sql, params);
}

QVariant SqliteFile::value(const QString& sql, const QVariantList& params) {
    return firstValue(rows(sql, params));
}

bool execOnFile(const QString& path, const QString& sql) {
    const QString connection = uniqueConnection("sqlitewrite-");
    bool ok = false;
    {
        // The handle and the query live in this inner block so both are gone before
        // removeDatabase; false covers a missing file, an open failure or a failing statement.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(path);
        if (QFile::exists(path) && db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

PgConnection::PgConnection(const QString& database) : connection_(uniqueConnection("pgtest-")) {
    const PgServer s = pgServer();
    db_ = QSqlDatabase::addDatabase("QPSQL", connection_);
    db_.setHostName(s.host);
    db_.setPort(s.port);
    db_.setUserName(s.user);
    db_.setPassword(s.password);
    db_.setDatabaseName(database);
    if (!db_.open())
        throw std::runtime_error(("cannot open " + database + ": " + db_.lastError().text()).toStdString());
}

PgConnection::~PgConnection() {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
}

QList<QVariantList> PgConnection::rows(const QString& sql, const QVariantList& params) {
    return runQuery(db_, sql, params);
}

QVariant PgConnection::value(const QString& sql, const QVariantList& params) {
    return firstValue(rows(sql, params));
}

qsizetype csvDataLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    // Counts the non-blank lines and subtracts the header: a header with three rows gives 3, and
    // an empty file gives -1.
    qsizetype lines = 0;
    while (!f.atEnd())
        if (!f.readLine().trimmed().isEmpty())
            ++lines;
    return lines - 1; // the header
}

bool eanValid(const QString& code) {
    // Exactly 13 characters, all digits. Even positions weigh 1 and odd ones weigh 3, check digit
    // included; e.g. 1000000000009 sums to 1 + 9 = 10 and is valid.
    if (code.size() != 13 || digitsOf(code) != code)
        return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i)
        sum += code.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return sum % 10 == 0;
}

bool cpfValid(const QString& text) {
    static const QRegularExpression shape("^[0-9]{3}\\.[0-9]{3}\\.[0-9]{3}-[0-9]{2}$");
    return shape.match(text).hasMatch() &&
           checkDigitsHold(digitsOf(text), {{10, 9, 8, 7, 6, 5, 4, 3, 2}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}});
}

bool cnpjValid(const QString& text) {
    static const QRegularExpression shape("^[0-9]{2}\\.[0-9]{3}\\.[0-9]{3}/[0-9]{4}-[0-9]{2}$");
    // The first check digit uses weights running 5 to 2 and then 9 to 2; the second list starts at
    // 6.
    return shape.match(text).hasMatch() &&
           checkDigitsHold(digitsOf(text),
                           {{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}});
}

} // namespace tv::test
