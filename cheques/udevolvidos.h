#pragma once

#include "cheques/returnedcheques.h"

#include <QDialog>

class QLabel;
class QTableWidget;

// The returned cheques not resolved yet, the oldest return first: the day each came back and the
// days since, its return reason, holder, cheque number, value, responsible client and telephone;
// then the totals per client and the whole total. F5 prints the list (uqrdevolvidos), ESC closes.
class Tfrmdevolvidos : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmdevolvidos(tv::Database& db, QWidget* parent = nullptr);

    QTableWidget* gridcheques = nullptr;
    QTableWidget* gridclientes = nullptr;
    QLabel* lbtotal = nullptr;

    void FormKeyDown(int& key);
    void btimprimeClick();

private:
    QList<ReturnedCheque> cheques_;
    QDate hoje_;
};
