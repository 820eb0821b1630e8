#include "clients/ucadcli.h"

#include "access/tarvolinapp.h"
#include "access/ualerta.h"
#include "app/udm.h"
#include "clients/ubuscacidades.h"
#include "platform/dberror.h"
#include "platform/widgets/buttonkeys.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/keyrouter.h"
#include "ui_ucadcli.h"
#include "util/documentos.h"
#include "util/ufuncoes.h"

#include <QDate>
#include <QKeyEvent>

namespace {

// Each edit and the client field whose text it holds.
struct CampoTexto {
    QLineEdit* Ui::Tfrmcadcli::*edit;
    QString ClientFields::*texto;
};
const CampoTexto kTextos[] = {
    {&Ui::Tfrmcadcli::edtnome, &ClientFields::nome},
    {&Ui::Tfrmcadcli::edtfantasia, &ClientFields::fantasia},
    {&Ui::Tfrmcadcli::edtendereco, &ClientFields::endereco},
    {&Ui::Tfrmcadcli::edtnumero, &ClientFields::numero},
    {&Ui::Tfrmcadcli::edtcomplemento, &ClientFields::complemento},
    {&Ui::Tfrmcadcli::edtbairro, &ClientFields::bairro},
    {&Ui::Tfrmcadcli::edtreferencia, &ClientFields::referencia},
    {&Ui::Tfrmcadcli::edtcep, &ClientFields::cep},
    {&Ui::Tfrmcadcli::edtidcidade, &ClientFields::idcidade},
    {&Ui::Tfrmcadcli::edtcidade, &ClientFields::cidade},
    {&Ui::Tfrmcadcli::edtuf, &ClientFields::uf},
    {&Ui::Tfrmcadcli::edtcnpj, &ClientFields::cnpj},
    {&Ui::Tfrmcadcli::edtie, &ClientFields::ie},
    {&Ui::Tfrmcadcli::edtim, &ClientFields::im},
    {&Ui::Tfrmcadcli::edtfone, &ClientFields::fone},
    {&Ui::Tfrmcadcli::edtemail, &ClientFields::email},
    {&Ui::Tfrmcadcli::edtcontato, &ClientFields::contato},
    {&Ui::Tfrmcadcli::edtpagina, &ClientFields::pagina},
    {&Ui::Tfrmcadcli::edtdtcad, &ClientFields::datacadastro},
    {&Ui::Tfrmcadcli::edtdtnascim, &ClientFields::dtnascim},
    {&Ui::Tfrmcadcli::edtpai, &ClientFields::pai},
    {&Ui::Tfrmcadcli::edtmae, &ClientFields::mae},
    {&Ui::Tfrmcadcli::edtprofissao, &ClientFields::profissao},
    {&Ui::Tfrmcadcli::edtconjuge, &ClientFields::conjuge},
    {&Ui::Tfrmcadcli::edtnaturalidade, &ClientFields::naturalidade},
    {&Ui::Tfrmcadcli::edtlimite, &ClientFields::limite},
};

const char* const kHoje = "dd/MM/yyyy";
constexpr int kLimiteDigitado = 9;

} // namespace

Tfrmcadcli::Tfrmcadcli(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::Tfrmcadcli>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());

    struct Limite {
        QLineEdit* edit;
        int tamanho;
        bool minusculas;
    };
    const Limite limites[] = {{ui_->edtnome, 40, false},
                              {ui_->edtfantasia, 40, false},
                              {ui_->edtendereco, 50, false},
                              {ui_->edtnumero, 8, false},
                              {ui_->edtcomplemento, 10, false},
                              {ui_->edtbairro, 30, false},
                              {ui_->edtreferencia, 40, false},
                              {ui_->edtcep, 9, false},
                              {ui_->edtidcidade, 10, false},
                              {ui_->edtcidade, 30, false},
                              {ui_->edtuf, 2, false},
                              {ui_->edtcnpj, 20, false},
                              {ui_->edtie, 20, false},
                              {ui_->edtim, 20, false},
                              {ui_->edtfone, 40, false},
                              {ui_->edtemail, 40, true},
                              {ui_->edtcontato, 40, false},
                              {ui_->edtpagina, 40, true},
                              {ui_->edtpai, 40, false},
                              {ui_->edtmae, 40, false},
                              {ui_->edtprofissao, 40, false},
                              {ui_->edtconjuge, 40, false},
                              {ui_->edtnaturalidade, 40, false},
                              {ui_->edtcodigo, 50, false}};
    // Only typing is limited: a stored text longer than its box (the other software's trade name
    // of 60) is shown and saved whole.
    for (const Limite& l : limites) {
        tv::limitTyping(l.edit, l.tamanho);
        if (l.edit != ui_->edtnumero && l.edit != ui_->edtlimite && l.edit != ui_->edtidcidade &&
            l.edit != ui_->edtcodigo)
            tv::forceCase(l.edit, l.minusculas ? tv::LetterCase::Lower : tv::LetterCase::Upper);
    }
    tv::makeDateEdit(ui_->edtdtcad);
    tv::makeDateEdit(ui_->edtdtnascim);

    // Until visited, the edits show the menu colour; the city code starts in the resting grey.
    for (QLineEdit* e : edits()) {
        tv::setBackground(e, e == ui_->edtidcidade ? tv::inactiveBorderColor() : tv::menuColor());
        e->installEventFilter(this);
        tv::KeyRouter::onKeyDown(
            e, [this, e](int& key, Qt::KeyboardModifiers) { executa([&] { edtnomeKeyDown(e, key); }); });
    }
    for (QWidget* cb : {static_cast<QWidget*>(ui_->cblimite), static_cast<QWidget*>(ui_->cbcliente),
                        static_cast<QWidget*>(ui_->cbfornece)})
        tv::KeyRouter::onKeyDown(
            cb, [this, cb](int& key, Qt::KeyboardModifiers) { executa([&] { edtnomeKeyDown(cb, key); }); });

    const CamposCidade cidade{ui_->edtidcidade, ui_->edtcidade, ui_->edtuf, ui_->edtcnpj};
    for (QLineEdit* e : edits()) {
        if (e == ui_->edtnumero) {
            tv::KeyRouter::onKeyPress(e, [](QChar& ch) {
                if (!tv::keepDigitChar(ch))
                    ch = QChar();
            });
        } else if (e == ui_->edtlimite) {
            // Nine typed characters at most; the formatted amount put back on leaving is longer.
            tv::KeyRouter::onKeyPress(e, [e](QChar& ch) {
                const bool cheio = e->text().size() - e->selectedText().size() >= kLimiteDigitado;
                if (!tv::keepMoneyChar(ch) || (ch != QChar('\b') && cheio))
                    ch = QChar();
            });
        } else if (e == ui_->edtidcidade) {
            tv::KeyRouter::onKeyPress(
                e, [cidade](QChar& ch) { executa([&] { cidadeCodigoKeyPress(cidade, ch); }); });
        } else if (e == ui_->edtcidade) {
            tv::KeyRouter::onKeyPress(
                e, [cidade](QChar& ch) { executa([&] { cidadeNomeKeyPress(cidade, ch); }); });
        } else {
            tv::KeyRouter::onKeyPress(e, [this](QChar& ch) { edtnomeKeyPress(ch); });
        }
    }
    connect(ui_->btbuscacidade, &QToolButton::clicked, this,
            [cidade] { executa([&] { cidadeBuscaClick(cidade); }); });
    connect(ui_->btsalva, &QPushButton::clicked, this, [this] { executa([this] { btsalvaClick(); }); });
    connect(ui_->btcancela, &QPushButton::clicked, this, [this] { btcancelaClick(); });
    connect(ui_->btverificacnpj, &QToolButton::clicked, this, [this] { btverificacnpjClick(); });
    connect(ui_->btverificaie, &QToolButton::clicked, this,
            [this] { executa([this] { btverificaieClick(); }); });
    // The notes take ENTER as a new line; TAB leaves them, and ESC does nothing there.
    ui_->edtobs->setTabChangesFocus(true);
    tv::armButtonKeys(this, [this] { btcancelaClick(); });
}

Tfrmcadcli::~Tfrmcadcli() = default;

QList<QLineEdit*> Tfrmcadcli::edits() const {
    return {ui_->edtnome,   ui_->edtfantasia,   ui_->edtendereco,  ui_->edtnumero,   ui_->edtcomplemento,
            ui_->edtbairro, ui_->edtreferencia, ui_->edtcep,       ui_->edtidcidade, ui_->edtcidade,
            ui_->edtuf,     ui_->edtcnpj,       ui_->edtie,        ui_->edtim,       ui_->edtfone,
            ui_->edtemail,  ui_->edtcontato,    ui_->edtpagina,    ui_->edtdtcad,    ui_->edtdtnascim,
            ui_->edtpai,    ui_->edtmae,        ui_->edtprofissao, ui_->edtconjuge,  ui_->edtnaturalidade,
            ui_->edtlimite};
}

void Tfrmcadcli::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!ativado_) {
        ativado_ = true;
        executa([this] { FormActivate(); });
    }
}

bool Tfrmcadcli::eventFilter(QObject* watched, QEvent* e) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        if (e->type() == QEvent::FocusIn)
            edtnomeEnter(edit);
        else if (e->type() == QEvent::FocusOut)
            executa([&] { edit == ui_->edtlimite ? edtlimiteExit() : edtnomeExit(edit); });
    }
    return QDialog::eventFilter(watched, e);
}

void Tfrmcadcli::FormActivate() {
    if (novo)
        ui_->edtcodigo->clear();
    else
        copiaRegistro();
    ui_->edtnome->selectAll();
    ui_->edtnome->setFocus();
}

ClientRegister Tfrmcadcli::registro() const {
    return ClientRegister(*dm->tblcli);
}

// The controls as they show now.
ClientFields Tfrmcadcli::campos() const {
    ClientFields cliente;
    for (const CampoTexto& c : kTextos)
        cliente.*c.texto = tv::maskText(ui_.get()->*c.edit);
    cliente.limitar = ui_->cblimite->isChecked();
    cliente.obs = ui_->edtobs->toPlainText();
    cliente.cliente = ui_->cbcliente->isChecked();
    cliente.fornecedor = ui_->cbfornece->isChecked();
    return cliente;
}

// Fills the form from the current client, and keeps the client as read and what the controls
// show: the save writes only what the user changes, and only over the client as it was read.
void Tfrmcadcli::copiaRegistro() {
    mostraCliente(registro().readCurrent());
}

void Tfrmcadcli::mostraCliente(const std::optional<ClientRegister::Opened>& cliente) {
    lido_ = cliente;
    const ClientFields lidos = cliente ? cliente->fields : ClientFields();
    ui_->edtcodigo->setText(cliente ? cliente->codigo : QString());
    for (const CampoTexto& c : kTextos)
        (ui_.get()->*c.edit)->setText(lidos.*c.texto);
    ui_->cblimite->setChecked(lidos.limitar);
    ui_->edtobs->setPlainText(lidos.obs);
    ui_->cbcliente->setChecked(lidos.cliente);
    ui_->cbfornece->setChecked(lidos.fornecedor);
    mostrado_ = campos();
}

void Tfrmcadcli::edtnomeEnter(QWidget* sender) {
    tv::setFocusColor(sender, true);
    if (auto* edit = qobject_cast<QLineEdit*>(sender)) // entering selects the text, so typing replaces it
        edit->selectAll();
}

void Tfrmcadcli::edtnomeExit(QWidget* sender) {
    tv::setFocusColor(sender, false);
    if (!datavalida(tv::maskText(ui_->edtdtnascim)))
        ui_->edtdtnascim->setText("  /  /    ");
    if (!datavalida(tv::maskText(ui_->edtdtcad)))
        ui_->edtdtcad->setText(QDate::currentDate().toString(kHoje));
    ui_->edtlimite->setText(reformatavalor(ui_->edtlimite->text()));
}

void Tfrmcadcli::edtlimiteExit() {
    edtnomeExit(ui_->edtlimite);
    ui_->cblimite->setChecked(textovalor(ui_->edtlimite->text()) > 0);
}

void Tfrmcadcli::edtnomeKeyDown(QWidget* sender, int& key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (sender == ui_->edtidcidade || sender == ui_->edtcidade) {
            tv::focusNext(sender); // then the city lookup runs on the character
            return;
        }
        key = 0;
        tv::focusNext(sender);
        break;
    case Qt::Key_Down:
        key = 0;
        tv::focusNext(sender);
        break;
    case Qt::Key_Up:
        key = 0;
        tv::focusPrevious(sender);
        break;
    case Qt::Key_Escape:
        key = 0;
        btcancelaClick();
        break;
    case Qt::Key_F2:
        key = 0;
        ui_->cblimite->toggle();
        break;
    case Qt::Key_F5:
        key = 0;
        ui_->cbcliente->toggle();
        break;
    case Qt::Key_F6:
        key = 0;
        ui_->cbfornece->toggle();
        break;
    case Qt::Key_F7:
        key = 0;
        btverificacnpjClick();
        break;
    case Qt::Key_F8:
        key = 0;
        btverificaieClick();
        break;
    default:
        break;
    }
}

void Tfrmcadcli::edtnomeKeyPress(QChar& key) {
    if (tv::isRefusedChar(key))
        key = QChar();
}

void Tfrmcadcli::btverificacnpjClick() {
    const QString texto = ui_->edtcnpj->text();
    if (texto.isEmpty())
        return;
    // Letters count too: the CNPJ may be alphanumeric.
    const qsizetype caracteres = semseparadores(texto).size();
    if (caracteres != 11 && caracteres != 14)
        return;
    tv::beep();
    if (cpfoucnpjvalido(texto)) {
        mensagem("CNPJ / CPF OK !", 0);
    } else {
        mensagem("O CNPJ / CPF não é valido !!", 0);
        ui_->edtcnpj->clear();
    }
}

void Tfrmcadcli::btverificaieClick() {
    if (ui_->edtie->text().isEmpty() || ui_->edtuf->text().isEmpty())
        return;
    tv::beep();
    if (ievalida(ui_->edtie->text(), ui_->edtuf->text()))
        mensagem("A Inscrição OK !", 0);
    else
        mensagem("A Inscrição Estadual não é válida !!!", 0);
}

void Tfrmcadcli::btsalvaClick() {
    try {
        registro().save(campos(), lido_, mostrado_);
    } catch (const tv::DbError& erro) {
        if (lido_ && (erro.fault() == tv::DbFault::Changed || erro.fault() == tv::DbFault::Vanished)) {
            recusaAlteracao(erro);
            return;
        }
        // Nothing was written; the form keeps what was typed.
        throw;
    }
    accept();
}

// Another workstation saved or deleted the client after this form read it: nothing was written.
// A changed client may be read again, as it is now; refusing keeps the form as typed.
void Tfrmcadcli::recusaAlteracao(const tv::DbError& erro) {
    tv::beep();
    if (erro.fault() == tv::DbFault::Vanished) {
        mensagem(erro.text(), 0);
        return;
    }
    if (!mensagem(erro.text() +
                      "\nCarregar o cadastro como está gravado agora, descartando o que foi digitado ?!",
                  1))
        return;
    mostraCliente(registro().readAgain(*lido_));
    ui_->edtnome->selectAll();
    ui_->edtnome->setFocus();
}

void Tfrmcadcli::btcancelaClick() {
    reject();
}
