#include "clients/ucadcli.h"

#include "access/tarvolinapp.h"
#include "access/ualerta.h"
#include "app/udm.h"
#include "clients/ubuscacidades.h"
#include "platform/dberror.h"
#include "platform/transaction.h"
#include "platform/widgets/buttonkeys.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/keyrouter.h"
#include "ui_ucadcli.h"
#include "util/documentos.h"
#include "util/ufuncoes.h"

#include <QDate>
#include <QKeyEvent>

namespace {

// Each edit and the stored text field it holds, in the order the record is written.
struct CampoTexto {
    QLineEdit* Ui::Tfrmcadcli::*edit;
    const char* campo;
};
const CampoTexto kTextos[] = {
    {&Ui::Tfrmcadcli::edtnome, "nome"},
    {&Ui::Tfrmcadcli::edtfantasia, "fantasia"},
    {&Ui::Tfrmcadcli::edtendereco, "endereco"},
    {&Ui::Tfrmcadcli::edtnumero, "numero"},
    {&Ui::Tfrmcadcli::edtcomplemento, "complemento"},
    {&Ui::Tfrmcadcli::edtbairro, "bairro"},
    {&Ui::Tfrmcadcli::edtreferencia, "referencia"},
    {&Ui::Tfrmcadcli::edtcep, "cep"},
    {&Ui::Tfrmcadcli::edtidcidade, "idcidade"},
    {&Ui::Tfrmcadcli::edtcidade, "cidade"},
    {&Ui::Tfrmcadcli::edtuf, "uf"},
    {&Ui::Tfrmcadcli::edtcnpj, "cnpj"},
    {&Ui::Tfrmcadcli::edtie, "ie"},
    {&Ui::Tfrmcadcli::edtim, "im"},
    {&Ui::Tfrmcadcli::edtfone, "fone"},
    {&Ui::Tfrmcadcli::edtemail, "email"},
    {&Ui::Tfrmcadcli::edtcontato, "contato"},
    {&Ui::Tfrmcadcli::edtpagina, "pagina"},
};
const CampoTexto kTextosPessoais[] = {
    {&Ui::Tfrmcadcli::edtpai, "pai"},
    {&Ui::Tfrmcadcli::edtmae, "mae"},
    {&Ui::Tfrmcadcli::edtprofissao, "profissao"},
    {&Ui::Tfrmcadcli::edtconjuge, "conjuge"},
    {&Ui::Tfrmcadcli::edtnaturalidade, "naturalidade"},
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

QString Tfrmcadcli::identificador(qint64 codigo) {
    const QString doze = "5" + zerosesquerda(codigo, 11);
    return doze + digitoean(doze);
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

QList<QWidget*> Tfrmcadcli::controlesGravados() const {
    QList<QWidget*> controles;
    for (QLineEdit* e : edits())
        controles << e;
    controles << ui_->cblimite << ui_->edtobs << ui_->cbcliente << ui_->cbfornece;
    return controles;
}

// Fills the form from the current client, and keeps the client as read and what the controls
// show: the save writes only what the user changes, and only over the client as it was read.
void Tfrmcadcli::copiaRegistro() {
    tv::Table& t = *dm->tblcli;
    lido_.reset();
    mostrado_.clear();
    if (t.isOpen() && t.recNo() > 0)
        lido_ = t.currentImage();
    const auto valor = [&](const char* campo) {
        const tv::Field& f = t.field(campo);
        return lido_ ? lido_->values.value(f.index()) : f.value();
    };
    const auto texto = [&](const char* campo) {
        return t.field(campo).textOf(valor(campo));
    };
    ui_->edtcodigo->setText(texto("codigo"));
    for (const CampoTexto& c : kTextos)
        (ui_.get()->*c.edit)->setText(texto(c.campo));
    ui_->edtdtcad->setText(texto("datacadastro"));
    ui_->edtdtnascim->setText(texto("dtnascim"));
    for (const CampoTexto& c : kTextosPessoais)
        (ui_.get()->*c.edit)->setText(texto(c.campo));
    ui_->edtlimite->setText(texto("limite"));
    ui_->cblimite->setChecked(textobool(texto("limitar")));
    ui_->edtobs->clear();
    if (!valor("obs").isNull())
        ui_->edtobs->setPlainText(texto("obs"));
    ui_->cbcliente->setChecked(textobool(texto("cliente")));
    ui_->cbfornece->setChecked(textobool(texto("fornecedor")));
    mostrado_.take(controlesGravados());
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

// The controls into the record: a new client takes them all, a change only those the user changed.
void Tfrmcadcli::gravaCampos(bool todos) {
    tv::Table& t = *dm->tblcli;
    const auto mudou = [&](const QWidget* controle) {
        return todos || mostrado_.changed(controle);
    };
    for (const CampoTexto& c : kTextos)
        if (mudou(ui_.get()->*c.edit))
            t.field(c.campo).setValue((ui_.get()->*c.edit)->text());
    const std::pair<QLineEdit*, const char*> datas[] = {{ui_->edtdtcad, "datacadastro"},
                                                        {ui_->edtdtnascim, "dtnascim"}};
    for (const auto& [edit, campo] : datas) {
        if (!mudou(edit))
            continue;
        t.field(campo).clear();
        if (datavalida(tv::maskText(edit)))
            t.field(campo).setValue(textodata(tv::maskText(edit)));
    }
    for (const CampoTexto& c : kTextosPessoais)
        if (mudou(ui_.get()->*c.edit))
            t.field(c.campo).setValue((ui_.get()->*c.edit)->text());
    if (mudou(ui_->edtlimite))
        t.field("limite").setValue(textovalor(ui_->edtlimite->text()));
    if (mudou(ui_->cblimite))
        t.field("limitar").setValue(ui_->cblimite->isChecked());
    if (mudou(ui_->edtobs))
        t.field("obs").setValue(ui_->edtobs->toPlainText());
    if (mudou(ui_->cbcliente))
        t.field("cliente").setValue(ui_->cbcliente->isChecked());
    if (mudou(ui_->cbfornece))
        t.field("fornecedor").setValue(ui_->cbfornece->isChecked());
}

void Tfrmcadcli::grava() {
    tv::Table& t = *dm->tblcli;
    t.close();
    t.setView("", QString(), false);
    t.open();
    tv::Transaction transacao(t);
    const QString codigo = ui_->edtcodigo->text();
    const bool existe = !codigo.isEmpty() && t.findKey({codigo.toLongLong()});
    // A client no longer present is saved as a new one, under a new number.
    const bool comoLido = existe && lido_ && lido_->key == t.recordKey();
    qint64 previsto = 0;
    if (comoLido) {
        t.edit(*lido_);
    } else if (existe) {
        t.edit();
    } else {
        previsto = t.lastAutoIncValue() + 1;
        t.append();
        t.field("id").setValue(identificador(previsto));
    }
    gravaCampos(!comoLido);
    if (existe && t.field("id").text().isEmpty())
        t.field("id").setValue(identificador(codigo.toLongLong()));
    t.post();
    // Another workstation may have taken the number foreseen: the identifier follows the number
    // the client really got, in the same transaction.
    const qint64 recebido = t.field("codigo").asInteger();
    if (!existe && recebido != previsto) {
        t.edit();
        t.field("id").setValue(identificador(recebido));
        t.post();
    }
    transacao.commit();
}

void Tfrmcadcli::btsalvaClick() {
    // The limit is read before anything is written: a limit that is not a number is refused here.
    textovalor(ui_->edtlimite->text());
    try {
        grava();
    } catch (const tv::DbError& erro) {
        if (lido_ && (erro.fault() == tv::DbFault::Changed || erro.fault() == tv::DbFault::Vanished)) {
            recusaAlteracao(erro);
            return;
        }
        // Nothing was written; the form keeps what was typed.
        throw tv::DbError(tv::failureText("O cadastro não foi gravado.", erro), erro.fault());
    }
    accept();
}

// The client as the form read it, as the user knows it: name and code.
QString Tfrmcadcli::qualCliente() const {
    const tv::Table& t = *dm->tblcli;
    const auto texto = [&](const char* campo) {
        const tv::Field& f = t.field(campo);
        return f.textOf(lido_ ? lido_->values.value(f.index()) : QVariant()).trimmed();
    };
    return "O cadastro de " + texto("nome") + " (código " + texto("codigo") + ")";
}

// Another workstation saved or deleted the client after this form read it: nothing was written.
// A changed client may be read again, as it is now; refusing keeps the form as typed.
void Tfrmcadcli::recusaAlteracao(const tv::DbError& erro) {
    tv::beep();
    if (erro.fault() == tv::DbFault::Vanished) {
        mensagem(qualCliente() + " foi excluído por outra estação depois de aberto aqui: a alteração não "
                                 "foi gravada !",
                 0);
        return;
    }
    if (!mensagem(qualCliente() + " foi alterado por outra estação depois de aberto aqui: a alteração não "
                                  "foi gravada.\nCarregar o cadastro como está gravado agora, descartando o "
                                  "que foi digitado ?!",
                  1))
        return;
    tv::Table& t = *dm->tblcli;
    if (t.recordKey() != lido_->key && !t.gotoRecordKey(lido_->key))
        throw tv::DbError(qualCliente() + " não está mais no cadastro: foi excluído por outra estação ?");
    copiaRegistro();
    ui_->edtnome->selectAll();
    ui_->edtnome->setFocus();
}

void Tfrmcadcli::btcancelaClick() {
    reject();
}
