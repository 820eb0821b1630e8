#pragma once

#include "cheques/dueagenda.h"

#include <QDialog>
#include <optional>

class Login;
class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QTreeView;

// The agenda of the open cheques (F2 of the list): the overdue cheques and each week with its days,
// each with its count and total, every cheque with its last day of presentation, the day it
// prescribes and its mark, and the chart of the coming weeks. A day's cheques are read when the
// tree first shows one of them. ENTER on a cheque closes it with that
// cheque chosen, for the list to select; ENTER on a week or a day opens or closes it; F4 makes a
// deposit slip of the cheques in the shop's hands due up to the day of the row (a week's last
// day), and shows the agenda again after it; CTRL+P prints it with its chart; ESC goes back.
class Tfrmagenda : public QDialog {
    Q_OBJECT
public:
    // Without the login state there is no deposit slip.
    explicit Tfrmagenda(DueAgenda agenda, QWidget* parent = nullptr, Login* login = nullptr);
    ~Tfrmagenda() override;

    const DueAgenda& agenda() const { return agenda_; }
    // The cheque chosen with ENTER (its row key); none when the agenda closed otherwise.
    const std::optional<qint64>& escolhido() const { return escolhido_; }
    // The cheque of a row of the tree; none for a group's or a day's row.
    const AgendaCheque* chequeDaLinha(const QModelIndex& index) const;
    // The day of a row: a cheque's or a day's, the last of a week or of the overdue days.
    QDate diaDaLinha(const QModelIndex& index) const;
    // Whether a deposit slip was made here: the list shows the cheques' status again.
    bool depositou() const { return depositou_; }

    QTreeView* arvore = nullptr;
    QChartView* grafico = nullptr;
    QLabel* lbtotal = nullptr;
    QPushButton* btseleciona = nullptr;
    QPushButton* btimprime = nullptr;
    QPushButton* btdeposita = nullptr;
    QPushButton* btvolta = nullptr;

    void FormKeyDown(int& key);
    void FormKeyPress(QChar& key);
    void btselecionaClick();
    // The agenda with its chart, previewed or printed as the workstation's setting says.
    void btimprimeClick();
    // The deposit slip of the cheques due up to the day of the current row.
    void btdepositaClick();

private:
    class Modelo;
    void abreSemanas();
    void recarrega();

    DueAgenda agenda_;
    Modelo* modelo_ = nullptr;
    std::optional<qint64> escolhido_;
    Login* login_ = nullptr;
    bool depositou_ = false;
};
