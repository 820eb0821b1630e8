#include "tests/platform/filtertests.h"

#include "platform/dberror.h"

#include <QHash>

namespace tv::test {

ColumnResolver sampleColumns() {
    static const QHash<QString, FieldType> fields = {
        {"id", FieldType::Integer},     {"nome", FieldType::String}, {"obs", FieldType::Memo},
        {"uf", FieldType::FixedString}, {"data", FieldType::Date},   {"ativo", FieldType::Boolean},
        {"qtd", FieldType::Integer},    {"valor", FieldType::Float}, {"foto", FieldType::Blob},
    };
    return [](const QString& name) -> std::optional<ColumnInfo> {
        const auto it = fields.constFind(name);
        if (it == fields.constEnd())
            return std::nullopt;
        return ColumnInfo{it.key(), it.value()};
    };
}

QString dbErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const DbError& error) {
        return error.text();
    }
    return QString();
}

} // namespace tv::test
