#include "cheques/uavisodevolvidos.h"

#include "access/ualerta.h"
#include "app/udm.h"
#include "cheques/returnedcheques.h"
#include "platform/widgets/formconventions.h"

bool ReturnedWarning::avisa(tv::Database& db, const QString& cnpj, const QString& ie, const QVariant& codigo,
                            bool sempre) {
    const ReturnedSummary summary = ReturnedCheques(db).of(cnpj, ie, codigo);
    bool novo = false;
    for (qint64 rid : summary.rids)
        novo = novo || sempre || !told_.contains(rid);
    if (!novo)
        return false;
    for (qint64 rid : summary.rids)
        told_.insert(rid);
    tv::beep();
    mensagem(ReturnedCheques::warningText(summary), 0);
    return true;
}

ReturnedWarning& avisodevolvidos() {
    static ReturnedWarning aviso;
    return aviso;
}

void avisadevolvidoscliente() {
    const tv::Table& c = *dm->tblcli;
    if (!c.isOpen() || c.recNo() <= 0 || c.field("codigo").isNull())
        return;
    avisodevolvidos().avisa(dm->dbdados, c.field("cnpj").text(), c.field("ie").text(),
                            c.field("codigo").value(), true);
}
