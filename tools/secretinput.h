#pragma once

#include <QString>

namespace tv::admin {

// A password never comes from the command line, where other users of the machine could read it in
// the process list: it comes from an environment variable or is typed at the terminal without echo.
// Throws AdminError when the variable is not set and there is no terminal to ask on.
QString readSecret(const QString& environmentVariable, const QString& prompt);

} // namespace tv::admin
