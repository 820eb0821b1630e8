#pragma once

#include <QString>

namespace tv::admin {

// A value as the tool's messages quote it: in double quotes, cut to its first characters with
// "..." when it is long, and with its line breaks and other control characters written as escapes,
// so that one bad field of a large file still gives a short message on one line.
QString quotedValue(const QString& value);

} // namespace tv::admin
