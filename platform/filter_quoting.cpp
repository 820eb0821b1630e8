/*
 * Builds filter-language text from what the user typed. filterLiteral quotes it, and filterPattern
 * escapes the LIKE wildcards, adds % for the kind of match and quotes the result through
 * filterLiteral.
 */
#include "platform/filter_quoting.h"

namespace tv {

namespace {

const QChar kEscape = u'\\';

bool escapes(QChar c) {
    return c == u'%' || c == u'_' || c == kEscape;
}

} // namespace

QString filterLiteral(const QString& text) {
    QString quoted = text;
    return "'" + quoted.replace(u'\'', QStringLiteral("''")) + "'";
}

QString filterPattern(const QString& text, TextMatch match) {
    QString pattern;
    pattern.reserve(text.size() + 4);
    bool escaped = false;
    for (const QChar c : text) {
        if (escapes(c)) {
            pattern += kEscape;
            escaped = true;
        }
        pattern += c;
    }
    // Trace: a_b as Prefix gives 'a\_b%' escape '\'; as Whole it gets no %, so like matches only
    // the exact text.
    if (match == TextMatch::Contains)
        pattern.prepend(u'%');
    if (match != TextMatch::Whole)
        pattern += u'%';
    QString condition = filterLiteral(pattern);
    // The escape clause is added only when some character was actually escaped.
    if (escaped)
        condition += " escape " + filterLiteral(QString(kEscape));
    return condition;
}

} // namespace tv
