#pragma once

#include "platform/table.h"

#include <QString>

namespace tv::bench {

// The date filter the main window opens the cheque list with.
extern const QString defaultChequeFilter;

// Sets up the cheque table as the main window's list: every stored field, due-date order, the
// default filter on and the amounts summed. The table is left closed.
void setUpChequeList(Table& cheques);

} // namespace tv::bench
