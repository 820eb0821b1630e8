#pragma once

#include "cheques/uqrrelatorio.h"

namespace tv {
class Query;
class Table;
} // namespace tv

// The sheet of one cheque: the company header, the current cheque's data under their headings
// and the picture of the cheque (`foto1`) stretched to its frame; an empty frame when the cheque
// has no picture. One page; the table is not moved.
class Tqrimagem : public Tqrrelatorio {
public:
    // On the data module's qrsistema and the current record of tblcheque.
    Tqrimagem();
    Tqrimagem(const tv::Query& empresa, tv::Table& cheques);

private:
    tv::report::TableSource cheque_; // read on its current record, never walked
};

// The file name offered when the sheet of the cheque with this number is saved as PDF.
QString arquivopdfcheque(const QString& documento);
