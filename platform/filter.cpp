#include "platform/filter.h"

#include "platform/filter_compiler.h"
#include "platform/filter_parser.h"

namespace tv {

CompiledFilter compileFilter(const QString& text, const ColumnResolver& resolve,
                             const FilterDialect& dialect) {
    const filter::ExprPtr root = filter::parse(text);
    if (!root)
        return {};
    return filter::compile(*root, resolve, dialect);
}

void parseFilter(const QString& text) {
    filter::parse(text);
}

} // namespace tv
