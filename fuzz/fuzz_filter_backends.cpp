// Runs filter texts on SQLite and on PostgreSQL side by side, over the same rows, and requires
// the same rows in the same order from both, or the same refusal. The rows are the filter tests'
// sample table and the rows beside it (tests/platform/backendpair.h), each engine's table made as
// the program makes its tables and read through a table cursor, in the key's order and in the
// order of one of its indexes.
//
// An input is a filter text in UTF-8, so the corpus is a folder of filters (fuzz/corpus/filters,
// which the ordinary test run replays). Most new inputs are written by FilterGenerator or spliced
// from generated pieces; the rest are libFuzzer's own byte mutations. It needs the PostgreSQL
// server that the tests use (TARVOLIN_PG*; scripts/fuzz.sh starts one).

#include "fuzz/filtergenerator.h"
#include "tests/platform/backendpair.h"

#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

tv::test::FilterBackendPair* pair = nullptr;

// What the run did, told at its end: filters whose rows both engines gave, and filters both refused.
long selected = 0;
long refused = 0;

void tellCounts() {
    std::fprintf(stderr,
                 "fuzz_filter_backends: %ld filters selected the same rows on both engines, %ld were "
                 "refused by both\n",
                 selected, refused);
}

void dropPair() {
    delete pair;
    pair = nullptr;
}

// A fixed hash of the text picks the second order a filter is read in.
unsigned textHash(const QByteArray& bytes) {
    unsigned hash = 2166136261u;
    for (const char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

size_t store(const QString& text, uint8_t* data, size_t size, size_t maxSize) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty() || size_t(bytes.size()) > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    return size_t(bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    try {
        pair = new tv::test::FilterBackendPair;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_filter_backends needs the PostgreSQL server of the tests: %s\n", e.what());
        std::exit(2);
    }
    // The scratch database is dropped when the run ends.
    std::atexit(tellCounts);
    std::atexit(dropPair);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::mt19937 random(seed);
    FilterGenerator generator(random, tv::test::storedTexts());
    const QString current = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    switch (random() % 10) {
    case 0:
    case 1:
    case 2:
    case 3:
        return store(generator.condition(), data, size, maxSize);
    case 4:
        return store(QStringLiteral("(%1) %2 %3")
                         .arg(current, random() % 2 ? QStringLiteral("and") : QStringLiteral("or"),
                              generator.condition(2)),
                     data, size, maxSize);
    case 5:
    case 6:
    case 7: {
        // A part of the filter replaced by a generated value or condition.
        const auto from = qsizetype(random() % (current.size() + 1));
        const auto length = qsizetype(random() % (current.size() - from + 1));
        return store(current.left(from) + generator.piece() + current.mid(from + length), data, size,
                     maxSize);
    }
    default:
        return LLVMFuzzerMutate(data, size, maxSize);
    }
}

extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1, const uint8_t* data2,
                                            size_t size2, uint8_t* out, size_t maxOutSize,
                                            unsigned int seed) {
    const QString first = QString::fromUtf8(reinterpret_cast<const char*>(data1), qsizetype(size1));
    const QString second = QString::fromUtf8(reinterpret_cast<const char*>(data2), qsizetype(size2));
    const QString joined = QStringLiteral("(%1) %2 (%3)").arg(first, seed % 2 ? "and" : "or", second);
    const QByteArray bytes = joined.toUtf8();
    if (size_t(bytes.size()) > maxOutSize)
        return 0;
    std::memcpy(out, bytes.constData(), size_t(bytes.size()));
    return size_t(bytes.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString filter = QString::fromUtf8(bytes);
    const QStringList& orders = tv::test::FilterBackendPair::orders();
    bool refusedByBoth = false;
    for (const QString& order : {QString(), orders[qsizetype(textHash(bytes) % unsigned(orders.size()))]}) {
        const QString disagreement = pair->disagreement(filter, order, &refusedByBoth);
        if (!disagreement.isEmpty()) {
            std::fprintf(stderr, "the engines disagree on %s\n", qPrintable(disagreement));
            std::abort();
        }
    }
    (refusedByBoth ? refused : selected) += 1;
    return 0;
}
