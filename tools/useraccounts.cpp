#include "tools/useraccounts.h"

#include "platform/transaction.h"
#include "schema/tables.h"
#include "tools/adminerror.h"

#include <QSet>

namespace tv::admin {

namespace {

void requireFits(const QString& field, const QString& text) {
    const int size = schema::table("funcion").field(field)->size;
    if (text.isEmpty())
        throw AdminError(QString("the user's %1 is empty").arg(field));
    if (text.size() > size)
        throw AdminError(QString("the user's %1 is longer than %2 characters").arg(field).arg(size));
}

} // namespace

void UserAccounts::add(const UserAccount& user, bool replace) {
    const QString login = user.login.trimmed().toUpper();
    const QString password = user.password.toUpper();
    if (user.code <= 0)
        throw AdminError("the user code must be a positive number");
    requireFits("nome", user.name.trimmed());
    requireFits("codenome", login);
    requireFits("senha", password);

    Transaction t(db_);
    const QVariant owner = db_.selectValue("SELECT codigo FROM funcion WHERE codenome = ?", {login});
    if (owner.isValid() && owner.toInt() != user.code)
        throw AdminError(QString("the login %1 belongs to user %2").arg(login).arg(owner.toInt()));
    if (db_.selectValue("SELECT 1 FROM funcion WHERE codigo = ?", {user.code}).isValid()) {
        if (!replace)
            throw AdminError(QString("user %1 already exists (use --force to replace it)").arg(user.code));
        db_.exec("DELETE FROM acessos WHERE codigo = ?", {user.code});
        db_.exec("DELETE FROM funcion WHERE codigo = ?", {user.code});
    }
    db_.exec("INSERT INTO funcion (codigo, nome, codenome, senha) VALUES (?, ?, ?, ?)",
             {user.code, user.name.trimmed(), login, password});
    QSet<int> granted;
    for (int access : user.accesses)
        if (!granted.contains(access)) {
            granted.insert(access);
            db_.exec("INSERT INTO acessos (codigo, acesso) VALUES (?, ?)", {user.code, access});
        }
    t.commit();
}

} // namespace tv::admin
