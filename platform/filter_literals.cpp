/*
 * Converts literal spellings from a filter into values that can be bound, and rewrites LIKE
 * patterns as GLOB patterns. Each function stands alone and returns nullopt instead of throwing,
 * which leaves the error text to its caller.
 */
#include "platform/filter_literals.h"

#include <QRegularExpression>
#include <cmath>
#include <utility>

namespace tv::filter {

std::optional<QVariant> numberFromText(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // A whole number too large for qint64, such as 9223372036854775808, fails toLongLong and falls
    // through to be read as a double.
    if (!text.contains(u'.')) {
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return QVariant(whole);
    }
    const double value = text.toDouble(&ok);
    // Digit strings too long for a finite double are rejected instead of being bound as infinity.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return QVariant(value);
}

std::optional<QDate> dateFromText(const QString& text) {
    static const QRegularExpression isoDate(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    const QRegularExpressionMatch match = isoDate.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // The pattern lets through a month 13 or a day past the month's end, and QDate rejects those
    // here.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString likeToGlob(const QString& likePattern, QChar escape) {
    QString glob;
    glob.reserve(likePattern.size() + 8);
    bool escaped = false;
    for (const QChar c : likePattern) {
        if (!escaped && !escape.isNull() && c == escape) {
            escaped = true;
            continue;
        }
        // Trace with escape '\': the pattern 50\%% gives 50%*, because the escaped % stays
        // literal, which GLOB also reads literally, and the plain % becomes *.
        const bool wildcard = !std::exchange(escaped, false);
        switch (c.unicode()) {
        case u'%':
            glob += wildcard ? QStringLiteral("*") : QStringLiteral("%");
            break;
        case u'_':
            glob += wildcard ? QStringLiteral("?") : QStringLiteral("_");
            break;
        case u'*':
            glob += QStringLiteral("[*]");
            break;
        case u'?':
            glob += QStringLiteral("[?]");
            break;
        case u'[':
            glob += QStringLiteral("[[]");
            break;
        default:
            glob += c;
        }
    }
    return glob;
}

} // namespace tv::filter
