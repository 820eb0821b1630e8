#include "cheques/uprinc.h"

#include "access/tarvolinapp.h"
#include "access/ualerta.h"
#include "access/usenha.h"
#include "app/udm.h"
#include "cheques/chequelife.h"
#include "cheques/chequeregister.h"
#include "cheques/dueagenda.h"
#include "cheques/uagenda.h"
#include "cheques/uavisodevolvidos.h"
#include "cheques/ucheque.h"
#include "cheques/udeposito.h"
#include "cheques/udevolvidos.h"
#include "cheques/uhistorico.h"
#include "cheques/uqrcheques.h"
#include "cheques/uqrimagem.h"
#include "clients/uavisocli.h"
#include "clients/ubuscacli.h"
#include "platform/gridmodel.h"
#include "platform/widgets/buttonkeys.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/keyrouter.h"
#include "platform/widgets/workprogress.h"
#include "ui_uprinc.h"
#include "util/ufuncoes.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

Tfrmprinc* frmprinc = nullptr;

namespace {

constexpr int kAcessoEntrar = 180;
constexpr int kAcessoApagar = 181;

const char* const kDataInicial = "01/01/1800";
const char* const kDataFinal = "31/12/2099";

bool clienteCorrente() {
    return dm->tblcli->isOpen() && dm->tblcli->recNo() > 0 && !dm->tblcli->field("codigo").isNull();
}

} // namespace

Tfrmprinc::Tfrmprinc(Login& login, QWidget* parent)
    : QWidget(parent), login_(login), ui_(std::make_unique<Ui::Tfrmprinc>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
    definejanelaprincipal(this);
    // A client chosen in the client search is told of with its returned cheques.
    defineavisoescolha(avisadevolvidoscliente);

    connect(ui_->btlista, &QPushButton::clicked, this, [this] { executa([this] { btlistaClick(); }); });
    connect(ui_->btimprimecheque, &QPushButton::clicked, this,
            [this] { executa([this] { btimprimechequeClick(); }); });
}

Tfrmprinc::~Tfrmprinc() {
    if (frmprinc == this)
        frmprinc = nullptr;
    if (janelaprincipal() == this) {
        definejanelaprincipal(nullptr);
        defineavisoescolha({});
    }
}

QList<QLineEdit*> Tfrmprinc::filterEdits() const {
    return {ui_->edtdti,  ui_->edtdtf, ui_->edtdtiv,      ui_->edtdtfv,  ui_->edttitular,
            ui_->edtcnpj, ui_->edtie,  ui_->edtdocumento, ui_->edtbanco, ui_->edtcodigo};
}

void Tfrmprinc::FormCreate() {
    login_.entrou = false;
    ui_->lb_rdgroup->hide();
    abrebuscacli = [this] {
        abrebuscacliente(this);
    };

    ui_->rgc->setItems({"F6 - Vencimento", "F7 - Data", "F8 - Nome", "F9 - Nº Cheque"});
    ui_->rgc->setItemIndex(0);
    ordemLista_ = 0;
    ui_->RadioGroup1->setColumns(2);
    ui_->RadioGroup1->setItems({"Depositados", "Abertos", "Tudo"});
    ui_->RadioGroup1->setItemIndex(-1);
    connect(ui_->rgc, &tv::RadioGroup::clicked, this, [this] { executa([this] { rgcClick(); }); });
    connect(ui_->RadioGroup1, &tv::RadioGroup::clicked, this, [this](int i) { RadioGroup1Click(i); });
    connect(ui_->btok, &QPushButton::clicked, this, [this] { executa([this] { btokClick(); }); });
    connect(ui_->btbuscacli, &QToolButton::clicked, this, [this] { executa([this] { btbuscacliClick(); }); });

    for (QLineEdit* e : {ui_->edtdti, ui_->edtdtiv})
        tv::makeDateEdit(e), e->setText(kDataInicial);
    for (QLineEdit* e : {ui_->edtdtf, ui_->edtdtfv})
        tv::makeDateEdit(e), e->setText(kDataFinal);
    for (QLineEdit* e :
         {ui_->edttitular, ui_->edtcnpj, ui_->edtie, ui_->edtdocumento, ui_->edtbanco, ui_->edtcodigo})
        tv::forceCase(e, tv::LetterCase::Upper);
    ui_->edtdocumento->setMaxLength(13);
    ui_->edtcodigo->setMaxLength(20);

    for (QLineEdit* e : filterEdits()) {
        tv::setFocusColor(e, false);
        e->installEventFilter(this);
        if (e == ui_->edtcodigo)
            continue;
        tv::KeyRouter::onKeyDown(e, [this, e](int& key, Qt::KeyboardModifiers) { edtdtiKeyDown(e, key); });
        tv::KeyRouter::onKeyPress(e, [this](QChar& ch) { edttitularKeyPress(ch); });
    }
    tv::KeyRouter::onKeyDown(ui_->edtcodigo,
                             [this](int& key, Qt::KeyboardModifiers) { edtcodigoKeyDown(key); });
    tv::KeyRouter::onKeyPress(ui_->edtcodigo, [this](QChar& ch) { executa([&] { edtcodigoKeyPress(ch); }); });

    QTableView* grid = ui_->DBGridficha;
    grid->installEventFilter(this);
    tv::setFocusColor(grid, false);
    tv::KeyRouter::onKeyDown(
        grid, [this](int& key, Qt::KeyboardModifiers) { executa([&] { dbgridfichaKeyDown(key); }); });
    tv::KeyRouter::onKeyPress(grid, [this](QChar& ch) { executa([&] { dbgridfichaKeyPress(ch); }); });
    connect(ui_->DBGridficha, &tv::DataGrid::rowsDoubleClicked, this,
            [this] { executa([this] { dbgridfichaDblClick(); }); });
    connect(ui_->btnovo, &QPushButton::clicked, this, [this] { executa([this] { btnovoClick(); }); });
    connect(ui_->btaltera, &QPushButton::clicked, this, [this] { executa([this] { btalteraClick(); }); });
    connect(ui_->btapaga, &QPushButton::clicked, this, [this] { executa([this] { btapagaClick(); }); });
    connect(ui_->btstatus, &QPushButton::clicked, this, [this] { executa([this] { btstatusClick(); }); });
    connect(ui_->bthistorico, &QPushButton::clicked, this,
            [this] { executa([this] { bthistoricoClick(); }); });
    connect(ui_->btdeposito, &QPushButton::clicked, this, [this] { executa([this] { btdepositoClick(); }); });
    connect(ui_->btdevolvidos, &QPushButton::clicked, this,
            [this] { executa([this] { btdevolvidosClick(); }); });
    connect(ui_->btagenda, &QPushButton::clicked, this, [this] { executa([this] { btagendaClick(); }); });
    // The filter is walked with ENTER and ends on "Aplicar filtragem", which ENTER presses; ESC on a
    // button goes to the list, as from the filter fields.
    tv::armButtonKeys(this, [this] { ui_->DBGridficha->setFocus(); });
}

bool Tfrmprinc::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, [this] { executa([this] { FormActivate(); }); });
    return QWidget::event(e);
}

bool Tfrmprinc::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        const bool in = e->type() == QEvent::FocusIn;
        // A message or a window opening over this one does not leave the control: it keeps its
        // colour, and the filter dates are not checked, until the focus really moves on.
        if (!in && static_cast<QFocusEvent*>(e)->reason() == Qt::ActiveWindowFocusReason)
            return QWidget::eventFilter(watched, e);
        if (watched == ui_->DBGridficha) {
            in ? dbgridfichaEnter() : dbgridfichaExit();
        } else if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            if (in)
                edtdtiEnter(edit);
            else
                executa([&] { edtdtiExit(edit); });
        }
    }
    return QWidget::eventFilter(watched, e);
}

// The grid shows dm's cheque table; the data module exists only after this window, so the
// binding is made on the first activation.
void Tfrmprinc::ligagrade() {
    if (grade_ || !dm)
        return;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // The cheque's situation in words, after the list's own columns.
    auto* situacao = new ChequeSituationColumn(*dm->tblcheque, this);
    grade_ = new tv::GridModel(*dm->tblcheque,
                               {{"status", "Status"},
                                {"data", "Data"},
                                {"documento", "Documento"},
                                {"valor", "Valor", right},
                                {"vencimento", "Vencimento"},
                                {"banco", "Banco"},
                                {"nome", "Nome do Titular"},
                                {"codigo", "Código do Cliente", right},
                                {"nomecli", "Nome do Cliente"},
                                {"cnpj", "CPF/CNPJ"},
                                {"ie", "RG/IE"},
                                {"endereco", "Endereço"},
                                {"bairro", "Bairro"},
                                {"cidade", "Cidade"},
                                {"fone", "Telefone"},
                                {"descricao", "Descrição"},
                                {"", "Situação", Qt::AlignLeft | Qt::AlignVCenter,
                                 [situacao](tv::Table&, int row) {
                                     return situacao->text(row);
                                 }}},
                               this);
    tv::DataGrid* grid = ui_->DBGridficha;
    ligalista(grid, grade_);
    const int widths[] = {48, 80, 90, 100, 86, 150, 240, 110, 160, 130, 110, 200, 130, 130, 100, 200, 120};
    for (int c = 0; c < grade_->columnCount(); ++c)
        grid->setColumnWidth(c, widths[c]);
}

void Tfrmprinc::FormActivate() {
    if (dm)
        dm->pesquisa_cli = false;
    setWindowTitle("Tarvolin v." + versaoprograma());
    if (login_.entrou)
        return;
    // A database that fails here leaves the list without its data: the start ends instead.
    executaInicio([this] { loginInicial(); },
                  "Não foi possível abrir os dados do Tarvolin (" + dm->lugarDosDados() + ").");
}

// The once-per-run part of the first activation: the login with access code 180, the company
// record and the first filtering of the list.
void Tfrmprinc::loginInicial() {
    login_.entrou = true;
    ligagrade();
    tv::Table& configs = *dm->tblconfigsenhas;
    configs.open();
    login_.pedirsenha = true;
    configs.setView("", "", false);
    if (configs.locate("programa", "CHEQUES") && !textobool(configs.field("senha").text()))
        login_.pedirsenha = false;
    if (login_.pedesenha(kAcessoEntrar, login_.pedirsenha)) {
        login_.quemfez = login_.quementrou = login_.quem;
        login_.nomequemfez = login_.nomequementrou = login_.nomequem;
    } else {
        tv::beep();
        mensagem("Usuário não autorizado a realizar a operação !", 0);
        close();
    }
    dm->qrsistema.close();
    dm->qrsistema.open();
    btokClick();
    avisaRepetidos();
}

// Said once a run, until the copies are resolved: the database itself does not refuse a new copy
// meanwhile, only the cheque form does.
void Tfrmprinc::avisaRepetidos() {
    if (dm->chequesrepetidos <= 0 || !isVisible())
        return;
    tv::beep();
    mensagem(QString("Há %1 cheque(s) cadastrado(s) mais de uma vez: confira-os e apague as cópias.\n"
                     "A lista sai com: tarvolin-admin duplicates <pasta de trabalho>")
                 .arg(dm->chequesrepetidos),
             0);
}

void Tfrmprinc::btokClick() {
    ligagrade();
    static const char* const indices[] = {"vencimento", "data", "nome", "documento"};
    tv::Table& cheques = *dm->tblcheque;
    const int ordem = ui_->rgc->itemIndex();
    // The ordering box shows the order the list is in: when the list is not filtered again, the
    // item chosen for it goes back to the one in force (and its key can be pressed again).
    const auto mostraOrdem = qScopeGuard([this] { mostraOrdemLista(); });
    const QString indice = ordem >= 0 ? indices[ordem] : cheques.indexName();

    // Everything is read and checked before the list changes, so a field in error (a date raises
    // the conversion error) leaves the list, its filter and its total as they were.
    QString filtro;
    try {
        filtro = ChequeRegister::listFilter(filtroLista());
    } catch (const ChequeRefused& recusa) {
        tv::beep();
        mensagem(recusa.text(), 0);
        ui_->edtcodigo->setFocus();
        return;
    }

    // Filtering or ordering a long list takes a moment: the cursor says so at once.
    const tv::BusyCursor ocupado;
    cheques.setView(indice, filtro, true);
    if (ordem >= 0)
        ordemLista_ = ordem;
    if (!cheques.isOpen())
        cheques.open();
    // The same condition for the sum statement; the total itself adds the amounts as displayed.
    const tv::CompiledFilter where = cheques.compile(filtro);
    dm->qrsoma.setSql("select sum(valor) total from cheque where " + where.sql, where.params);
    ui_->edttotal->setText(formatavalor(double(cheques.sumCents()) / 100.0));
    ui_->DBGridficha->setFocus();
}

// The filter fields as they are filled now; the status only while an item of its group is chosen.
ChequeListFilter Tfrmprinc::filtroLista() const {
    ChequeListFilter filtro;
    filtro.dataInicial = tv::maskText(ui_->edtdti);
    filtro.dataFinal = tv::maskText(ui_->edtdtf);
    filtro.vencimentoInicial = tv::maskText(ui_->edtdtiv);
    filtro.vencimentoFinal = tv::maskText(ui_->edtdtfv);
    filtro.titular = ui_->edttitular->text();
    filtro.cnpj = ui_->edtcnpj->text();
    filtro.ie = ui_->edtie->text();
    filtro.documento = ui_->edtdocumento->text();
    filtro.banco = ui_->edtbanco->text();
    filtro.codigo = ui_->edtcodigo->text();
    if (ui_->RadioGroup1->itemIndex() >= 0)
        filtro.status = ui_->lb_rdgroup->text();
    return filtro;
}

void Tfrmprinc::mostraOrdemLista() {
    const QSignalBlocker semFiltrar(ui_->rgc); // showing the order must not apply it again
    ui_->rgc->setItemIndex(ordemLista_);
}

void Tfrmprinc::rgcClick() {
    btokClick();
}

void Tfrmprinc::RadioGroup1Click(int index) {
    if (index == 0)
        ui_->lb_rdgroup->setText("D");
    else if (index == 1)
        ui_->lb_rdgroup->setText("A");
    else if (index == 2)
        ui_->RadioGroup1->setItemIndex(-1); // "Tudo": no status condition
}

void Tfrmprinc::edtcodigoKeyPress(QChar& key) {
    if (key != QChar('\r'))
        return;
    key = QChar();
    const QString texto = ui_->edtcodigo->text();
    if (texto.isEmpty()) {
        tv::focusNext(ui_->edtcodigo);
        return;
    }
    bool achou;
    if (texto == "0") {
        if (abrebuscacli)
            abrebuscacli();
        achou = clienteCorrente();
    } else {
        achou = localizacliente(texto);
    }
    if (achou) {
        mostraCliente();
        ui_->btok->setFocus();
    } else {
        clienteNaoEncontrado();
    }
}

void Tfrmprinc::mostraCliente() {
    ui_->edtcodigo->setText(dm->tblcli->field("codigo").text());
    ui_->edtnome->setText(dm->tblcli->field("nome").text());
}

void Tfrmprinc::clienteNaoEncontrado() {
    tv::beep();
    mensagem("O cadastro solicitado não foi encontrado !", 0);
    ui_->edtcodigo->clear();
    ui_->edtnome->clear();
    ui_->edtcodigo->setFocus();
}

void Tfrmprinc::edtcodigoKeyDown(int& key) {
    switch (key) {
    case Qt::Key_Escape:
        ui_->DBGridficha->setFocus();
        key = 0;
        break;
    case Qt::Key_Up:
        tv::focusPrevious(ui_->edtcodigo);
        key = 0;
        break;
    case Qt::Key_Down:
        tv::focusNext(ui_->edtcodigo);
        key = 0;
        break;
    default:
        break;
    }
}

void Tfrmprinc::btbuscacliClick() {
    if (abrebuscacli)
        abrebuscacli();
    if (clienteCorrente())
        mostraCliente();
    else
        ui_->edtcodigo->setFocus();
}

void Tfrmprinc::edtdtiEnter(QWidget* sender) {
    tv::setFocusColor(sender, true);
}

void Tfrmprinc::edtdtiExit(QWidget* sender) {
    tv::setFocusColor(sender, false);
    if (!datavalida(tv::maskText(ui_->edtdti)))
        ui_->edtdti->setText(kDataInicial);
    if (!datavalida(tv::maskText(ui_->edtdtf)))
        ui_->edtdtf->setText(kDataFinal);
}

void Tfrmprinc::edtdtiKeyDown(QWidget* sender, int& key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        tv::focusNext(sender); // the character is swallowed by the key-press handler
        break;
    case Qt::Key_Down:
        tv::focusNext(sender);
        key = 0;
        break;
    case Qt::Key_Up:
        tv::focusPrevious(sender);
        key = 0;
        break;
    case Qt::Key_Escape:
        ui_->DBGridficha->setFocus();
        break;
    default:
        break;
    }
}

void Tfrmprinc::edttitularKeyPress(QChar& key) {
    if (key == QChar('\r') || key == QChar('\x1b') || key == QChar('"'))
        key = QChar();
}

void Tfrmprinc::dbgridfichaKeyDown(int& key) {
    switch (key) {
    case Qt::Key_Escape:
        ui_->edtdti->setFocus();
        key = 0;
        break;
    case Qt::Key_F6:
    case Qt::Key_F7:
    case Qt::Key_F8:
    case Qt::Key_F9: {
        const int item = key - Qt::Key_F6;
        key = 0;
        if (ui_->rgc->itemIndex() != item)
            ui_->rgc->setItemIndex(item); // a new order applies the filter again
        break;
    }
    case Qt::Key_F10:
        key = 0;
        ui_->edtdti->setFocus();
        break;
    case Qt::Key_Insert:
        key = 0;
        btnovoClick();
        break;
    case Qt::Key_Delete:
        key = 0;
        btapagaClick();
        break;
    case Qt::Key_F5:
        key = 0;
        ui_->btlista->click();
        break;
    case Qt::Key_F11:
        key = 0;
        btstatusClick();
        break;
    case Qt::Key_F12:
        key = 0;
        bthistoricoClick();
        break;
    case Qt::Key_F4:
        key = 0;
        btdepositoClick();
        break;
    case Qt::Key_F3:
        key = 0;
        btdevolvidosClick();
        break;
    case Qt::Key_F2:
        key = 0;
        btagendaClick();
        break;
    default:
        break;
    }
}

void Tfrmprinc::dbgridfichaKeyPress(QChar& key) {
    if (key == QChar(16)) { // CTRL+P
        key = QChar();
        ui_->btimprimecheque->click();
    } else if (key == QChar('\r')) {
        key = QChar();
        ui_->btaltera->click();
    }
}

void Tfrmprinc::dbgridfichaDblClick() {
    btalteraClick();
}

// ---- the cheque commands: the register makes each change in a transaction of its own ----

void Tfrmprinc::preparacheque(Tfrmcheque& cheque, bool novo) const {
    cheque.novo = novo;
    cheque.quem = login_.quem;
    // The client the list is filtered by is the default responsible client.
    if (!ui_->edtcodigo->text().isEmpty()) {
        cheque.codigoclientepadrao = ui_->edtcodigo->text();
        cheque.nomeclientepadrao = ui_->edtnome->text();
    }
}

void Tfrmprinc::btnovoClick() {
    Tfrmcheque cheque(this);
    preparacheque(cheque, true);
    cheque.exec();
}

void Tfrmprinc::btalteraClick() {
    if (dm->tblcheque->recNo() > 0) {
        Tfrmcheque cheque(this);
        preparacheque(cheque, false);
        cheque.exec();
    } else {
        tv::beep();
        mensagem("Não existe ítem para alterar !", 0);
    }
}

void Tfrmprinc::btapagaClick() {
    if (dm->tblcheque->recNo() <= 0) {
        tv::beep();
        mensagem("Não existe ítem para excluir !", 0);
        return;
    }
    if (!login_.autoriza(kAcessoApagar)) {
        tv::beep();
        mensagem("Usuário não autorizado a efetuar a operação !", 0);
        return;
    }
    if (!mensagem("Apagar o item selecionado ?!", 1))
        return;
    ChequeRegister(*dm->tblcheque).remove();
}

void Tfrmprinc::btstatusClick() {
    if (dm->tblcheque->recNo() <= 0) {
        tv::beep();
        mensagem("Não existe ítem para mudar o status !", 0);
        return;
    }
    tv::beep();
    if (!mensagem("Mudar o status deste cheque ?!", 2))
        return;
    ChequeRegister(*dm->tblcheque).switchStatus(login_.quem);
}

// The selected cheque's history, where its events after the counter are added.
void Tfrmprinc::bthistoricoClick() {
    if (dm->tblcheque->recNo() <= 0) {
        tv::beep();
        mensagem("Não existe ítem para ver o histórico !", 0);
        return;
    }
    const qint64 rid = dm->tblcheque->recordKey();
    Tfrmhistorico historico(login_, *dm->tblcheque, this, [this](qint64 cheque) { selecionaCheque(cheque); });
    historico.exec();
    // The list stays on the cheque, which shows the situation its events left.
    if (dm->tblcheque->recordKey() != rid)
        dm->tblcheque->gotoRecordKey(rid);
}

// The agenda of the open cheques; a cheque chosen there becomes the list's selected cheque.
void Tfrmprinc::btagendaClick() {
    Tfrmagenda agenda(DueAgenda::read(dm->dbdados, QDate::currentDate()), this, &login_);
    const bool escolheu = agenda.exec() == QDialog::Accepted && agenda.escolhido();
    // The list shows the status the agenda's deposit slips left.
    if (agenda.depositou() && dm->tblcheque->isOpen())
        dm->tblcheque->refresh();
    if (!escolheu)
        return;
    selecionaCheque(*agenda.escolhido());
}

// The list goes to the cheque. When its filter hides it, the list shows every cheque again, in the
// order it is in, to show that one.
void Tfrmprinc::selecionaCheque(qint64 rid) {
    tv::Table& cheques = *dm->tblcheque;
    if (!cheques.isOpen() || !cheques.gotoRecordKey(rid)) {
        for (QLineEdit* e : {ui_->edtdti, ui_->edtdtiv})
            e->setText(kDataInicial);
        for (QLineEdit* e : {ui_->edtdtf, ui_->edtdtfv})
            e->setText(kDataFinal);
        for (QLineEdit* e : {ui_->edttitular, ui_->edtcnpj, ui_->edtie, ui_->edtdocumento, ui_->edtbanco,
                             ui_->edtcodigo, ui_->edtnome})
            e->clear();
        ui_->RadioGroup1->setItemIndex(-1);
        btokClick();
        cheques.gotoRecordKey(rid);
    }
    ui_->DBGridficha->setFocus();
}

// A deposit slip of the cheques of the list's filter that are in the shop's hands.
void Tfrmprinc::btdepositoClick() {
    tv::Table& cheques = *dm->tblcheque;
    QList<SlipCheque> abertos = DepositSlip(cheques.database()).openCheques(cheques);
    if (abertos.isEmpty()) {
        tv::beep();
        mensagem("Não há cheques em aberto na lista para depositar !", 0);
        return;
    }
    Tfrmdeposito deposito(login_, cheques.database(), std::move(abertos), this);
    deposito.exec();
    // The list shows the deposited cheques' status, on the cheque it was on.
    if (deposito.lote() > 0)
        cheques.refresh();
}

// The returned cheques not resolved yet, whatever the list's filter.
void Tfrmprinc::btdevolvidosClick() {
    Tfrmdevolvidos devolvidos(dm->dbdados, this);
    devolvidos.exec();
}

void Tfrmprinc::dbgridfichaEnter() {
    tv::setFocusColor(ui_->DBGridficha, true);
}
void Tfrmprinc::dbgridfichaExit() {
    tv::setFocusColor(ui_->DBGridficha, false);
}

// ---- reports ----

// The list of the cheques shown, with the total shown. The settings and the company record are
// read again, so changes made meanwhile by another program show.
void Tfrmprinc::btlistaClick() {
    dm->qrpath.close();
    dm->qrpath.open();
    dm->qrsistema.close();
    dm->qrsistema.open();
    Tqrcheque qrcheque;
    qrcheque.carregalogo(dm->workingDir() + "/logo.bmp");
    qrcheque.settotal(ui_->edttotal->text());
    if (usapreview())
        qrcheque.Preview(this);
    else
        qrcheque.Print();
}

// The sheet of the selected cheque. Without one there is nothing to print: a sheet of empty
// fields would only waste paper, so the command refuses as the change command does.
void Tfrmprinc::btimprimechequeClick() {
    if (dm->tblcheque->recNo() <= 0) {
        tv::beep();
        mensagem("Não existe ítem para imprimir !", 0);
        return;
    }
    dm->qrpath.close();
    dm->qrpath.open();
    dm->qrsistema.close();
    dm->qrsistema.open();
    Tqrimagem qrimagem;
    qrimagem.carregalogo(dm->workingDir() + "/logo.bmp");
    if (usapreview())
        qrimagem.Preview(this);
    else
        qrimagem.Print();
}
