#include "tests/platform/filtertests.h"

#include <QCoreApplication>

// The filter language's tests, one class per concern, run in turn by one program.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int failures = 0;
    failures += tv::test::runFilterSyntaxTests(argc, argv);
    failures += tv::test::runFilterCompilerTests(argc, argv);
    failures += tv::test::runWordSearchTests(argc, argv);
    failures += tv::test::runFilterBackendsTests(argc, argv);
    failures += tv::test::runFilterCorpusTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
