#pragma once

#include "cheques/returnedcheques.h"
#include "cheques/uqrrelatorio.h"

#include <QStringList>

namespace tv {
class Query;
}

// The returned cheques not resolved yet: the company header, one line per cheque, the oldest return
// first (the day it came back, the days since, the return reason, holder, cheque number, value,
// responsible client and telephone), then the totals per client and the whole total.
class Tqrdevolvidos : public Tqrrelatorio {
public:
    // On the data module's qrsistema.
    Tqrdevolvidos(const QList<ReturnedCheque>& cheques, const QDate& hoje);
    Tqrdevolvidos(const tv::Query& empresa, const QList<ReturnedCheque>& cheques, const QDate& hoje);

    // The texts of each line as printed, field by field (the cheques, then the totals per client).
    struct Linha {
        QHash<QString, QString> campos;
    };

private:
    class Linhas : public tv::report::DataSource {
    public:
        void first() override { row_ = 0; }
        void next() override { ++row_; }
        bool eof() const override { return row_ >= linhas_.size(); }
        QString text(const QString& field) const override {
            return eof() ? QString() : linhas_.at(row_).campos.value(field);
        }
        QList<Linha> linhas_;

    private:
        qsizetype row_ = 0;
    };

    Linhas linhas_;
};
