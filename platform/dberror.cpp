#include "platform/dberror.h"

namespace tv {

// Turns a DbFault into a sentence the user can read, and joins it with what failed and the
// engine's text into one message. faultText gives an empty text for Other. failureText leaves out
// every empty part, and leaves out a cause that the error's own text already contains.
QString faultText(DbFault fault) {
    switch (fault) {
    case DbFault::DiskFull:
        return QStringLiteral("O disco do banco de dados está cheio: libere espaço e tente de novo.");
    case DbFault::ReadOnly:
        return QStringLiteral("O banco de dados está só para leitura: não há permissão para gravar nele.");
    case DbFault::ConnectionLost:
        return QStringLiteral("A conexão com o servidor do banco de dados caiu: confira a rede e o "
                              "servidor e tente de novo.");
    case DbFault::Busy:
        return QStringLiteral("O banco de dados está ocupado por outra estação: tente de novo em instantes.");
    case DbFault::Changed:
        return QStringLiteral("O registro foi alterado por outra estação depois de aberto aqui.");
    case DbFault::Vanished:
        return QStringLiteral("O registro foi excluído por outra estação.");
    case DbFault::Duplicate:
        return QStringLiteral("O banco de dados já tem um registro igual a este.");
    case DbFault::Other:
        // Other has no plain cause, so it falls out of the switch to the empty text.
        break;
    }
    return QString();
}

QString failureText(const QString& what, const DbError& error) {
    // An error that already carries a failure text (a command's, passed on) is not told twice why.
    const QString why = faultText(error.fault());
    QString text = what;
    // For example, an error passed on from an earlier failureText already holds the DiskFull
    // sentence, so that sentence is not added again.
    if (!why.isEmpty() && !error.text().contains(why))
        text += (text.isEmpty() ? "" : " ") + why;
    if (!error.text().isEmpty())
        text += (text.isEmpty() ? "" : "\n") + error.text();
    return text;
}

} // namespace tv
