#pragma once

#include <QString>

namespace tv::admin {

// Asks a yes-or-no question at the terminal; true only for an answer that starts with y or s
// ("yes", "sim"). Throws AdminError when there is no terminal to ask on, naming `unattended`, the
// option that answers yes for a script.
bool confirm(const QString& question, const QString& unattended);

} // namespace tv::admin
