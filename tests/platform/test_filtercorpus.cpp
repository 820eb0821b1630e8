#include "tests/platform/backendpair.h"
#include "tests/platform/filtertests.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QtTest>
#include <memory>

namespace {

// The filters that fuzzing the two engines side by side found worth keeping (fuzz/README.md),
// one per file.
QString corpusDir() {
    const QString source = QProcessEnvironment::systemEnvironment().value("TARVOLIN_SOURCE_DIR");
    return QDir(source).absoluteFilePath("fuzz/corpus/filters");
}

} // namespace

// Every filter of the corpus gives the same rows in the same order on SQLite and on PostgreSQL,
// or is refused by both, in every order of the table.
class FilterCorpusTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void bothBackendsAgree_data();
    void bothBackendsAgree();

private:
    std::unique_ptr<tv::test::FilterBackendPair> pair_;
};

void FilterCorpusTest::initTestCase() {
    QVERIFY2(QDir(corpusDir()).exists(), qPrintable(corpusDir()));
    try {
        pair_ = std::make_unique<tv::test::FilterBackendPair>();
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

void FilterCorpusTest::cleanupTestCase() {
    pair_.reset();
}

void FilterCorpusTest::bothBackendsAgree_data() {
    QTest::addColumn<QString>("filter");
    const QDir dir(corpusDir());
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        QTest::newRow(qPrintable(name)) << QString::fromUtf8(file.readAll());
    }
}

void FilterCorpusTest::bothBackendsAgree() {
    QFETCH(QString, filter);
    for (const QString& order : tv::test::FilterBackendPair::orders()) {
        const QString disagreement = pair_->disagreement(filter, order);
        QVERIFY2(disagreement.isEmpty(), qPrintable(disagreement));
    }
}

int tv::test::runFilterCorpusTests(int argc, char** argv) {
    FilterCorpusTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_filtercorpus.moc"
