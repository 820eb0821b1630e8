#pragma once

#include "platform/filter.h"

#include <QString>
#include <functional>

// Shared by the test classes of the filter language, which one program runs in turn.
namespace tv::test {

int runFilterSyntaxTests(int argc, char** argv);
int runFilterCompilerTests(int argc, char** argv);
int runWordSearchTests(int argc, char** argv);
int runFilterBackendsTests(int argc, char** argv);

// The fields of the sample table `t` that the tests filter: one of each kind.
//   id integer, nome text, obs memo, uf fixed text, data date, ativo Boolean, qtd integer,
//   valor float, foto picture
ColumnResolver sampleColumns();

// The text of the DbError that `call` raises, or a null string when it raises none.
QString dbErrorOf(const std::function<void()>& call);

} // namespace tv::test
