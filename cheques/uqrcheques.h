#pragma once

#include "cheques/uqrrelatorio.h"

namespace tv {
class Query;
class Table;
} // namespace tv

// The list of cheques: the company header and the column headings on the first page, one line
// per cheque from the table's first record to its last, as the list window filtered and ordered
// it, and the list window's total after the last line. Making it leaves the table on its last
// record.
class Tqrcheque : public Tqrrelatorio {
public:
    // On the data module's qrsistema and tblcheque.
    Tqrcheque();
    Tqrcheque(const tv::Query& empresa, tv::Table& cheques);

    // The label `total` prints this text exactly as given, leading spaces included.
    void settotal(const QString& texto);

private:
    tv::report::TableSource cheques_;
};
