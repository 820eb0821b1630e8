#include "platform/query.h"

#include "platform/database.h"
#include "platform/dberror.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tv {

namespace {
QSqlQuery run(Database& db, const QString& sql, const QVariantList& params) {
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (const QVariant& p : params)
            q.addBindValue(p);
        ok = ok && q.exec();
    }
    if (!ok) {
        const QSqlError e = q.lastError();
        const QString engine = (e.databaseText().isEmpty() ? e.text() : e.databaseText()).trimmed();
        throw DbError(QString("Erro no comando ao banco de dados: %1").arg(engine));
    }
    return q;
}

QString guessedText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate:
        return Field::defaultText(v, FieldType::Date);
    case QMetaType::Bool:
        return Field::defaultText(v, FieldType::Boolean);
    case QMetaType::Double:
    case QMetaType::Float:
        return Field::defaultText(v, FieldType::Float);
    default:
        return v.toString();
    }
}
} // namespace

Query::Query(Database& db) : db_(db) {}

void Query::setSql(const QString& sql, const QVariantList& params) {
    close();
    sql_ = sql;
    params_ = params;
}

void Query::open() {
    if (open_)
        return;
    QSqlQuery q = run(db_, sql_, params_);
    const QSqlRecord rec = q.record();
    QStringList names;
    QHash<QString, int> columns;
    for (int i = 0; i < rec.count(); ++i) {
        names << rec.fieldName(i).toLower();
        columns.insert(names.last(), i);
    }
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < rec.count(); ++i) {
            const auto t = types_.constFind(names[i]);
            row.append(t == types_.cend() ? q.value(i) : db_.fromStorage(q.value(i), *t));
        }
        rows.append(std::move(row));
    }
    db_.noteStatement(sql_, params_, rows.size());
    names_ = names;
    columns_ = columns;
    rows_ = std::move(rows);
    row_ = 0;
    open_ = true;
}

void Query::close() {
    open_ = false;
    rows_.clear();
    names_.clear();
    columns_.clear();
    row_ = 0;
}

int Query::execSql() {
    close();
    QSqlQuery q = run(db_, sql_, params_);
    db_.noteStatement(sql_, params_, 0);
    return q.numRowsAffected();
}

void Query::first() {
    row_ = 0;
}
void Query::next() {
    if (row_ < rows_.size())
        ++row_;
}

int Query::columnIndex(const QString& column) const {
    const auto it = columns_.constFind(column.toLower());
    if (!open_ || it == columns_.cend())
        throw DbError(QString("Campo não encontrado na consulta: %1").arg(column));
    return *it;
}

QVariant Query::value(const QString& column) const {
    const int i = columnIndex(column);
    return row_ < rows_.size() ? rows_[row_][i] : QVariant();
}

QString Query::text(const QString& column) const {
    const QVariant v = value(column);
    const QString key = column.toLower();
    if (const auto h = handlers_.constFind(key); h != handlers_.cend())
        return (*h)(v);
    if (v.isNull())
        return QString();
    if (const auto t = types_.constFind(key); t != types_.cend())
        return Field::defaultText(v, *t);
    return guessedText(v);
}

qint64 drawCounter(Database& db, const QString& table, const QString& column) {
    static const QRegularExpression identifier("^[A-Za-z_][A-Za-z0-9_]*$");
    if (!identifier.match(table).hasMatch() || !identifier.match(column).hasMatch())
        throw DbError(QString("Contador inválido: %1.%2").arg(table, column));
    const QVariant v = db.selectValue(QString("UPDATE %1 SET %2 = COALESCE(%2, 0) + 1 RETURNING %2")
                                          .arg(table.toLower(), column.toLower()));
    if (v.isNull())
        throw DbError(QString("A tabela \"%1\" não tem o registro do contador").arg(table));
    return v.toLongLong();
}

} // namespace tv
