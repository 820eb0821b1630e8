#pragma once

#include "cheques/depositslip.h"
#include "cheques/uqrrelatorio.h"

namespace tv {
class Query;
}

// The deposit slip: the company header, the batch number, the account and the day of the
// deposit, one line per cheque (holder, bank, cheque number, due date, value), and after the last
// line how many cheques and their total.
class Tqrdeposito : public Tqrrelatorio {
public:
    // On the data module's qrsistema.
    explicit Tqrdeposito(const DepositSlipRecord& slip);
    Tqrdeposito(const tv::Query& empresa, const DepositSlipRecord& slip);

private:
    // The slip's cheques as the report walks them.
    class Linhas : public tv::report::DataSource {
    public:
        explicit Linhas(const QList<SlipCheque>& cheques) : cheques_(cheques) {}
        void first() override { row_ = 0; }
        void next() override { ++row_; }
        bool eof() const override { return row_ >= cheques_.size(); }
        QString text(const QString& field) const override;

    private:
        QList<SlipCheque> cheques_;
        qsizetype row_ = 0;
    };

    Linhas linhas_;
};
