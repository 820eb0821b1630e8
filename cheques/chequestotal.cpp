/*
 * Builds the bold line under a cheque list from a count and a total in whole cents, shown in
 * reais.
 */
#include "cheques/chequestotal.h"

#include "platform/widgets/formconventions.h"
#include "util/ufuncoes.h"

#include <QLabel>

QLabel* chequesTotalLabel(qsizetype count, qint64 cents, QWidget* parent) {
    QLabel* label = tv::boldLabel(parent);
    // Dividing by 100 turns the cents back into reais for formatavalor; for example, 123456 cents
    // is formatted from 1234.56.
    label->setText(
        QString("%1 cheque(s) - Total R$ %2").arg(count).arg(formatavalor(double(cents) / 100).trimmed()));
    return label;
}
