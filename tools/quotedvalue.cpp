#include "tools/quotedvalue.h"

namespace tv::admin {

namespace {
// Enough to recognise a name or a code in its file.
constexpr qsizetype quotedLength = 40;
} // namespace

QString quotedValue(const QString& value) {
    const bool cut = value.size() > quotedLength;
    qsizetype length = cut ? quotedLength : value.size();
    if (cut && value.at(length - 1).isHighSurrogate())
        --length; // never half a character
    QString shown;
    for (const QChar c : value.first(length)) {
        if (c == '\n')
            shown += QStringLiteral("\\n");
        else if (c == '\r')
            shown += QStringLiteral("\\r");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar('0'));
        else
            shown += c;
    }
    return '"' + shown + (cut ? QStringLiteral("...\"") : QStringLiteral("\""));
}

} // namespace tv::admin
