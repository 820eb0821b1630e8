/*
 * Configures a cheque Table as the main window's list, with the date filter that the benches also
 * put back after changing it.
 */
#include "bench/chequelist.h"

#include "bench/declaredfields.h"

namespace tv::bench {

const QString defaultChequeFilter = QStringLiteral(
    "data>='1800-01-01' and data<='2099-12-31' and vencimento>='1800-01-01' and vencimento<='2099-12-31'");

void setUpChequeList(Table& cheques) {
    declareFields(cheques);
    cheques.setIndexName("vencimento");
    cheques.setSumField("valor");
    cheques.setFilter(defaultChequeFilter);
    cheques.setFiltered(true);
}

} // namespace tv::bench
