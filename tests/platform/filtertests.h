#pragma once

#include "platform/filter.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

// Shared by the test classes of the filter language, which one program runs in turn.
namespace tv::test {

int runFilterSyntaxTests(int argc, char** argv);
int runFilterCompilerTests(int argc, char** argv);
int runWordSearchTests(int argc, char** argv);
int runFilterBackendsTests(int argc, char** argv);
int runFilterCorpusTests(int argc, char** argv);

// The fields of the sample table `t` that the tests filter: one of each kind.
//   id integer, nome text, obs memo, uf fixed text, data date, ativo Boolean, qtd integer,
//   valor float, foto picture
ColumnResolver sampleColumns();

// A row of the sample table (its `uf` and `foto` are null).
struct SampleRow {
    int id;
    QVariant nome;
    QVariant obs;
    QVariant data;
    QVariant ativo;
    QVariant qtd;
    QVariant valor;
};

// The rows of the sample table. Names mix case, accents, apostrophes, punctuation that LIKE and
// GLOB treat specially, and words that sit inside other words; every column has nulls.
const QList<SampleRow>& sampleRows();

// The text of the DbError that `call` raises, or a null string when it raises none.
QString dbErrorOf(const std::function<void()>& call);

} // namespace tv::test
