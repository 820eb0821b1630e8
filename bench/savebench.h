#pragma once

#include "bench/benchoptions.h"
#include "bench/measurement.h"
#include "bench/report.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tv::bench {

// Saving a new cheque in the program's own cheque form until the main window's list shows it: a
// working directory whose settings name the data set, the data module on it, the main window with
// its list of every cheque, and the form over it. The save draws the movement number, appends and
// commits the cheque; the list's grid then reads the rows it shows, and draws them. Removes the
// saved cheques and puts the movement counter back afterwards, so the cached data set stays as it
// was generated.
class SaveBench {
public:
    SaveBench(const QString& dataDir, const BenchOptions& options);
    // The figure against the baseline, then the same saves with the grid drawing its rows.
    QList<ReportRow> run(const QString& size);

    // What a user types for one new cheque; the serial makes each one different.
    struct NewCheque {
        QString cnpj, ie, nome, endereco, bairro, cidade, fone, descricao, conta, agencia, documento, banco;
        qint64 codigo = 0;
        QDate data, vencimento;
        qint64 cents = 0;
        int codigobanco = 0;
    };
    static NewCheque newCheque(int serial);

private:
    QString dataDir_;
    const BenchOptions& options_;
};

} // namespace tv::bench
