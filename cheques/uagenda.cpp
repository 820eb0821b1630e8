/*
 * Shows a DueAgenda in a modal dialog: a tree through the lazy Modelo, a line with the count and
 * total, and a chart from graficoagenda. Keys from the tree and clicks of the buttons go through
 * executa to the handlers: Enter picks a cheque's rid and accepts, or opens and closes a week or
 * day; Ctrl+P prints the report; F4 opens a deposit of the cheques due up to the current row's
 * day; Esc rejects. After a deposit that returns a batch, recarrega reads the agenda again inside
 * a model reset and rebuilds the chart and total. Modelo keeps a reference to agenda_, so agenda_
 * is replaced only inside recomeca.
 */
#include "cheques/uagenda.h"

#include "access/tarvolinapp.h"
#include "access/ualerta.h"
#include "app/udm.h"
#include "cheques/agendachart.h"
#include "cheques/depositslip.h"
#include "cheques/udeposito.h"
#include "cheques/uqragenda.h"
#include "platform/table.h"
#include "platform/widgets/buttonkeys.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/keyrouter.h"
#include "schema/tables.h"
#include "util/ufuncoes.h"

#include <QAbstractItemModel>
#include <QChart>
#include <QChartView>
#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <functional>

namespace {

// The order of the columns is the order of the header titles and of the widths set in the
// constructor; Colunas is their count, 9.
enum Coluna { Vencimento, Titular, Banco, Documento, Valor, Emissao, Ultima, Prescricao, Marca, Colunas };

QString textoData(const QDate& d) {
    return d.isValid() ? d.toString("dd/MM/yyyy") : QString();
}

QString valor(qint64 centavos) {
    return formatavalor(double(centavos) / 100.0).trimmed();
}

QString quantos(int count) {
    return count == 1 ? QStringLiteral("1 cheque") : QString("%1 cheques").arg(count);
}

QString marcados(int count) {
    return count == 0   ? QString()
           : count == 1 ? QStringLiteral("1 marcado")
                        : QString("%1 marcados").arg(count);
}

// The cheques in the shop's hands due up to the day, as a deposit slip reads a list filtered so.
QList<SlipCheque> chequesAte(tv::Database& db, const QDate& dia) {
    // The table gets every field of the schema's cheque definition, and its view keeps the open
    // cheques due up to the day, written as yyyy-MM-dd text, before DepositSlip turns them into
    // slip cheques.
    tv::Table cheques(db, "cheque");
    for (const tv::schema::FieldDef& f : tv::schema::table("cheque").fields)
        cheques.addField(f.name, f.type, f.size);
    cheques.setView("", "status='A' and vencimento<='" + dia.toString("yyyy-MM-dd") + "'", true);
    return DepositSlip(db).openCheques(cheques);
}

} // namespace

// The agenda as a tree: groups, their days, the days' cheques. Rows are made as the view asks for
// them, so a long agenda opens as fast as a short one.
class Tfrmagenda::Modelo : public QAbstractItemModel {
public:
    explicit Modelo(const DueAgenda& agenda, QObject* parent) : QAbstractItemModel(parent), agenda_(agenda) {}

    // Internal ids: 0 a group; 1 + group a day of that group; a cheque, kCheque + its group and day.
    static constexpr quintptr kDia = 1;
    // A cheque's id puts its group's row from bit 20 up and its day's row in the low 20 bits, over
    // kCheque: the cheque rows of group 2, day 5 all carry kCheque + (2 << 20) + 5. A day row's id
    // is 1 + its group's row, always below kCheque.
    static constexpr quintptr kCheque = quintptr(1) << 40;

    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        if (!hasIndex(row, column, parent))
            return {};
        if (!parent.isValid())
            return createIndex(row, column, quintptr(0));
        if (parent.internalId() == 0)
            return createIndex(row, column, kDia + quintptr(parent.row()));
        // The parent is a day row: its id minus kDia is its group's row, and its own row is the
        // day's place in that group.
        const quintptr grupo = parent.internalId() - kDia;
        return createIndex(row, column, kCheque + (grupo << 20) + quintptr(parent.row()));
    }

    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid() || child.internalId() == 0)
            return {};
        if (child.internalId() < kCheque)
            return createIndex(int(child.internalId() - kDia), 0, quintptr(0));
        const quintptr id = child.internalId() - kCheque;
        const int grupo = int(id >> 20), dia = int(id & 0xfffff);
        // A cheque's parent is its day row, rebuilt with the same id that index() gives day rows.
        return createIndex(dia, 0, kDia + quintptr(grupo));
    }

    int rowCount(const QModelIndex& parent) const override {
        if (!parent.isValid())
            return int(agenda_.groups().size());
        // Only the first column carries children, as a tree view expects.
        if (parent.column() != 0)
            return 0;
        if (parent.internalId() == 0)
            return int(agenda_.groups().at(parent.row()).dias.size());
        // The day's count as the agenda counted it, not the cheques read, so a day opens without
        // reading its cheques; cheque() answers null for rows the read turns out not to have.
        if (parent.internalId() < kCheque)
            return dia(parent).count;
        return 0;
    }

    // Without reading a day's cheques: the view asks it of every row it lays out.
    bool hasChildren(const QModelIndex& parent) const override {
        if (!parent.isValid())
            return !agenda_.groups().isEmpty();
        if (parent.column() != 0 || parent.internalId() >= kCheque)
            return false;
        if (parent.internalId() == 0)
            return !agenda_.groups().at(parent.row()).dias.isEmpty();
        return dia(parent).count > 0;
    }

    int columnCount(const QModelIndex&) const override { return Colunas; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* const titulos[] = {"Vencimento", "Titular",     "Banco",      "Nº Cheque", "Valor",
                                              "Emissão",    "Últ. apres.", "Prescrição", "Marca"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= Colunas)
            return {};
        return QString::fromUtf8(titulos[section]);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        if (role == Qt::TextAlignmentRole)
            return index.column() == Valor ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        // Group and day rows are bold; cheque rows are coloured below, which reads their day's
        // cheques.
        if (role == Qt::FontRole && index.internalId() < kCheque) {
            QFont negrito;
            negrito.setBold(true);
            return negrito;
        }
        if (role == Qt::ForegroundRole && index.internalId() >= kCheque) {
            const AgendaCheque* c = cheque(index);
            return c && c->marca != AgendaMark::None ? QVariant(QColor(Qt::darkRed)) : QVariant();
        }
        if (role != Qt::DisplayRole)
            return {};
        if (index.internalId() == 0) {
            const AgendaGroup& g = agenda_.groups().at(index.row());
            switch (index.column()) {
            case Vencimento:
                return g.titulo();
            case Titular:
                return quantos(g.count);
            case Valor:
                return valor(g.centavos);
            case Marca:
                return marcados(g.marcados);
            default:
                return {};
            }
        }
        if (index.internalId() < kCheque) {
            const AgendaDay& d = dia(index);
            switch (index.column()) {
            case Vencimento:
                return agendaDayText(d.dia);
            case Titular:
                return quantos(d.count);
            case Valor:
                return valor(d.centavos);
            case Marca:
                return marcados(d.marcados);
            default:
                return {};
            }
        }
        const AgendaCheque* cheque = this->cheque(index);
        if (!cheque)
            return {};
        const AgendaCheque& c = *cheque;
        switch (index.column()) {
        case Vencimento:
            return textoData(c.dia);
        case Titular:
            return c.nome.trimmed();
        case Banco:
            return c.banco.trimmed();
        case Documento:
            return c.documento.trimmed();
        case Valor:
            return valor(c.centavos);
        case Emissao:
            return textoData(c.emissao);
        case Ultima:
            return textoData(c.ultimaApresentacao);
        case Prescricao:
            return textoData(c.prescricao);
        case Marca:
            return agendaMarkText(c.marca);
        default:
            return {};
        }
    }

    QDate diaDe(const QModelIndex& index) const {
        if (!index.isValid())
            return {};
        if (index.internalId() == 0)
            return agenda_.groups().at(index.row()).fim;
        if (index.internalId() < kCheque)
            return dia(index).dia;
        // A cheque stands for the day it is listed on.
        return diaDoCheque(index).dia;
    }

    // The agenda read again, under the view's eyes.
    void recomeca(const std::function<void()>& muda) {
        // The reset brackets the change so the view drops every index into the old groups before
        // agenda_ is replaced; without it, ids would point into days that no longer exist.
        beginResetModel();
        muda();
        endResetModel();
    }

    // The cheque of a cheque's row, its day's cheques read the first time one of them is asked
    // for; none for other rows, nor when the day no longer holds as many as it was counted with.
    const AgendaCheque* cheque(const QModelIndex& index) const {
        if (!index.isValid() || index.internalId() < kCheque)
            return nullptr;
        const std::vector<AgendaCheque>& cheques = agenda_.cheques(diaDoCheque(index));
        // The row can be past the cheques read when the day changed in the database since it was
        // counted.
        return size_t(index.row()) < cheques.size() ? &cheques[size_t(index.row())] : nullptr;
    }

private:
    const AgendaDay& dia(const QModelIndex& index) const {
        return agenda_.groups().at(int(index.internalId() - kDia)).dias.at(index.row());
    }
    const AgendaDay& diaDoCheque(const QModelIndex& index) const {
        const quintptr id = index.internalId() - kCheque;
        return agenda_.groups().at(int(id >> 20)).dias.at(int(id & 0xfffff));
    }

    const DueAgenda& agenda_;
};

// agenda_ is moved in before the model is built over it; the model holds a reference to this
// member, so it must never be moved away while the model lives.
Tfrmagenda::Tfrmagenda(DueAgenda agenda, QWidget* parent, Login* login)
    : QDialog(parent), agenda_(std::move(agenda)), login_(login) {
    setWindowTitle("Agenda de vencimentos");
    setModal(true);
    auto* caixa = new QVBoxLayout(this);
    auto* titulo = new QLabel(QString("Cheques em aberto em %1: os vencidos primeiro, depois semana a semana")
                                  .arg(agenda_.today().toString("dd/MM/yyyy")),
                              this);
    QFont negrito = titulo->font();
    negrito.setBold(true);
    titulo->setFont(negrito);
    caixa->addWidget(titulo);

    auto* meio = new QHBoxLayout;
    caixa->addLayout(meio, 3);
    arvore = new QTreeView(this);
    modelo_ = new Modelo(agenda_, this);
    arvore->setModel(modelo_);
    arvore->setUniformRowHeights(true);
    arvore->setEditTriggers(QAbstractItemView::NoEditTriggers);
    arvore->setSelectionBehavior(QAbstractItemView::SelectRows);
    arvore->setSelectionMode(QAbstractItemView::SingleSelection);
    arvore->setExpandsOnDoubleClick(true);
    arvore->setMinimumSize(1040, 300);
    // One width per column, in the order of Coluna.
    const int larguras[] = {285, 170, 100, 65, 85, 78, 78, 78, 100};
    for (int c = 0; c < Colunas; ++c)
        arvore->setColumnWidth(c, larguras[c]);
    meio->addWidget(arvore, 1);

    auto* botoes = new QVBoxLayout;
    meio->addLayout(botoes);
    const auto botao = [&](const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(150);
        botoes->addWidget(b);
        return b;
    };
    btseleciona = botao("ENTER - Selecionar");
    btimprime = botao("CTRL+P - Imprimir");
    btdeposita = botao("F4 - Depositar até o dia");
    // A deposit needs a login: without one the button is off and btdepositaClick returns at once.
    btdeposita->setEnabled(login_ != nullptr);
    btvolta = botao("ESC - Voltar");
    botoes->addStretch();
    // The buttons go through executa as the keys below do.
    connect(btseleciona, &QPushButton::clicked, this, [this] { executa([this] { btselecionaClick(); }); });
    connect(btimprime, &QPushButton::clicked, this, [this] { executa([this] { btimprimeClick(); }); });
    connect(btdeposita, &QPushButton::clicked, this, [this] { executa([this] { btdepositaClick(); }); });
    connect(btvolta, &QPushButton::clicked, this, &QDialog::reject);

    lbtotal = new QLabel(
        QString("%1 em aberto, total R$ %2").arg(quantos(agenda_.count()), valor(agenda_.centavos())), this);
    lbtotal->setFont(negrito);
    caixa->addWidget(lbtotal);
    grafico = new QChartView(graficoagenda(agenda_), this);
    grafico->setRenderHint(QPainter::Antialiasing);
    grafico->setFocusPolicy(Qt::NoFocus);
    grafico->setMinimumHeight(260);
    caixa->addWidget(grafico, 2);

    // The weeks are opened once the model is set, and the first row made current so Enter and F4
    // have a row to act on.
    abreSemanas();
    if (modelo_->rowCount({}) > 0)
        arvore->setCurrentIndex(modelo_->index(0, 0, {}));

    tv::KeyRouter::onKeyDown(arvore,
                             [this](int& key, Qt::KeyboardModifiers) { executa([&] { FormKeyDown(key); }); });
    tv::KeyRouter::onKeyPress(arvore, [this](QChar& ch) { executa([&] { FormKeyPress(ch); }); });
    tv::armButtonKeys(this, [this] { reject(); });
    arvore->setFocus();
}

Tfrmagenda::~Tfrmagenda() = default;

void Tfrmagenda::abreSemanas() {
    // The weeks open; the days of the two weeks ahead too, where the cheques to deposit are.
    // The overdue days stay closed: their marked cheques are counted on each day.
    const QDate ate = agenda_.today().addDays(14);
    for (int g = 0; g < agenda_.groups().size(); ++g) {
        const AgendaGroup& grupo = agenda_.groups().at(g);
        const QModelIndex gi = modelo_->index(g, 0, {});
        arvore->expand(gi);
        // The group itself was opened above; only its days are left closed here.
        if (grupo.vencidos || grupo.inicio > ate)
            continue;
        for (int d = 0; d < grupo.dias.size(); ++d)
            arvore->expand(modelo_->index(d, 0, gi));
    }
}

const AgendaCheque* Tfrmagenda::chequeDaLinha(const QModelIndex& index) const {
    return modelo_->cheque(index);
}

QDate Tfrmagenda::diaDaLinha(const QModelIndex& index) const {
    // Any column of a row gives the same day, read from its first column.
    return modelo_->diaDe(index.siblingAtColumn(0));
}

void Tfrmagenda::FormKeyDown(int& key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = 0;
        btselecionaClick();
        break;
    case Qt::Key_Escape:
        key = 0;
        reject();
        break;
    case Qt::Key_F4:
        key = 0;
        btdepositaClick();
        break;
    default:
        break;
    }
}

void Tfrmagenda::FormKeyPress(QChar& key) {
    if (key == QChar(16)) { // CTRL+P
        key = QChar();
        btimprimeClick();
    }
}

// A cheque's row chooses it; a week's or a day's opens or closes it.
void Tfrmagenda::btselecionaClick() {
    const QModelIndex atual = arvore->currentIndex();
    if (!atual.isValid())
        return;
    const QModelIndex linha = atual.siblingAtColumn(0);
    // Only cheque rows give a cheque; group and day rows fall through to open or close.
    if (const AgendaCheque* cheque = chequeDaLinha(linha)) {
        escolhido_ = cheque->rid;
        accept();
        return;
    }
    arvore->setExpanded(linha, !arvore->isExpanded(linha));
}

void Tfrmagenda::btimprimeClick() {
    dm->qrsistema.close();
    dm->qrsistema.open();
    Tqragenda relatorio(agenda_);
    relatorio.carregalogo(dm->workingDir() + "/logo.bmp");
    // usapreview chooses between showing the report on screen and printing it straight away.
    if (usapreview())
        relatorio.Preview(this);
    else
        relatorio.Print();
}

void Tfrmagenda::btdepositaClick() {
    // A cheque row gives its listed day, a day row its day, a group row its last day; with no
    // current row the day is invalid and nothing happens.
    const QDate dia = diaDaLinha(arvore->currentIndex());
    if (!login_ || !dia.isValid())
        return;
    QList<SlipCheque> cheques = chequesAte(dm->dbdados, dia);
    // Nothing to deposit up to that day: a beep and a message, and no deposit window.
    if (cheques.isEmpty()) {
        tv::beep();
        mensagem(QString("Não há cheques em aberto com vencimento até %1 para depositar !")
                     .arg(dia.toString("dd/MM/yyyy")),
                 0);
        return;
    }
    Tfrmdeposito deposito(*login_, dm->dbdados, std::move(cheques), this);
    deposito.exec();
    // A batch above zero is taken as a deposit made; only then are the agenda read again and the
    // deposit noted.
    if (deposito.lote() > 0) {
        depositou_ = true;
        recarrega();
    }
}

// The agenda as the database holds it now: the deposited cheques leave it.
void Tfrmagenda::recarrega() {
    // The old agenda's today is kept, so the agenda is read as of the same day the dialog opened
    // with.
    modelo_->recomeca([this] { agenda_ = DueAgenda::read(dm->dbdados, agenda_.today()); });
    // The chart shown is kept, deleted only after the view has the new one.
    QChart* anterior = grafico->chart();
    grafico->setChart(graficoagenda(agenda_));
    delete anterior;
    lbtotal->setText(
        QString("%1 em aberto, total R$ %2").arg(quantos(agenda_.count()), valor(agenda_.centavos())));
    abreSemanas();
    // The reset dropped the current row, so the first row is made current again.
    if (modelo_->rowCount({}) > 0)
        arvore->setCurrentIndex(modelo_->index(0, 0, {}));
}
