#include "platform/lookupsearch.h"

#include "platform/table.h"

namespace tv {

QString typedSearch(const QString& text, QChar typed) {
    if (typed == u'\b')
        return text.isEmpty() ? text : text.chopped(1);
    const bool letraOuEspaco =
        typed == u' ' || (typed >= u'A' && typed <= u'Z') || (typed >= u'a' && typed <= u'z');
    return letraOuEspaco ? text + typed.toUpper() : text;
}

void locateOrWordSearch(Table& table, const QString& field, const QString& text, const QString& wordFilter) {
    if (!table.locate(field, text, true))
        table.setView(table.indexName(), wordFilter, true);
}

} // namespace tv
