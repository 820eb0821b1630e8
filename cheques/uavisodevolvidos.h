#pragma once

#include <QSet>
#include <QString>
#include <QVariant>

namespace tv {
class Database;
}

// The warning at the counter: a beep and the system's box with how many returned cheques not
// resolved yet a holder or a client has, their total and the oldest return. The cheque form warns
// only of cheques it has not told of yet, so that a holder found by document and then as the
// responsible client is told once; `esquece` starts over for the next cheque.
class ReturnedWarning {
public:
    // Warns of what ReturnedCheques::of finds; `sempre` warns even of cheques told of already.
    // True when it warned.
    bool avisa(tv::Database& db, const QString& cnpj, const QString& ie, const QVariant& codigo,
               bool sempre = false);
    void esquece() { told_.clear(); }

private:
    QSet<qint64> told_;
};

// The one warning of the program's windows: the cheque form and the client search share what was
// told.
ReturnedWarning& avisodevolvidos();

// Warns of the returned cheques of dm->tblcli's current client: those it signed (by its CPF/CNPJ
// or RG/IE) and those it answers for. The client search calls it when a client is chosen.
void avisadevolvidoscliente();
