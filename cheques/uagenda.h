#pragma once

#include "cheques/dueagenda.h"

#include <QDialog>
#include <optional>

class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QTreeView;

// The agenda of the open cheques (F4 of the list): the overdue cheques and each week with its days,
// each with its count and total, every cheque with its last day of presentation, the day it
// prescribes and its mark, and the chart of the coming weeks. ENTER on a cheque closes it with that
// cheque chosen, for the list to select; ENTER on a week or a day opens or closes it; CTRL+P prints
// it with its chart; ESC goes back.
class Tfrmagenda : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmagenda(DueAgenda agenda, QWidget* parent = nullptr);
    ~Tfrmagenda() override;

    const DueAgenda& agenda() const { return agenda_; }
    // The cheque chosen with ENTER (its row key); none when the agenda closed otherwise.
    const std::optional<qint64>& escolhido() const { return escolhido_; }
    // The cheque of a row of the tree; none for a group's or a day's row.
    std::optional<int> chequeDaLinha(const QModelIndex& index) const;

    QTreeView* arvore = nullptr;
    QChartView* grafico = nullptr;
    QLabel* lbtotal = nullptr;
    QPushButton* btseleciona = nullptr;
    QPushButton* btimprime = nullptr;
    QPushButton* btvolta = nullptr;

    void FormKeyDown(int& key);
    void FormKeyPress(QChar& key);
    void btselecionaClick();
    // The agenda with its chart, previewed or printed as the workstation's setting says.
    void btimprimeClick();

private:
    class Modelo;

    DueAgenda agenda_;
    Modelo* modelo_ = nullptr;
    std::optional<qint64> escolhido_;
};
