#include "cheques/ucheque.h"

#include "access/tarvolinapp.h"
#include "access/ualerta.h"
#include "app/udm.h"
#include "cheques/uavisodevolvidos.h"
#include "cheques/ubuscabanco.h"
#include "clients/uavisocli.h"
#include "clients/ubuscacli.h"
#include "platform/dberror.h"
#include "platform/widgets/buttonkeys.h"
#include "platform/widgets/editvalidator.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/keyrouter.h"
#include "ui_ucheque.h"
#include "util/cmc7.h"
#include "util/ufuncoes.h"

#include <QFocusEvent>
#include <QScreen>
#include <QStyle>

#include <limits>

namespace {

const char* const kFormatoData = "dd/MM/yyyy";
constexpr int kValorDigitado = 10;

// Each box that the register reads and fills, with the cheque field it holds.
struct Caixa {
    QLineEdit* Ui::Tfrmcheque::*edit;
    QString ChequeFields::*texto;
    const char* campo;
};
const Caixa kCaixas[] = {
    {&Ui::Tfrmcheque::edtcnpj, &ChequeFields::cnpj, "cnpj"},
    {&Ui::Tfrmcheque::edtie, &ChequeFields::ie, "ie"},
    {&Ui::Tfrmcheque::edtnome, &ChequeFields::nome, "nome"},
    {&Ui::Tfrmcheque::edtendereco, &ChequeFields::endereco, "endereco"},
    {&Ui::Tfrmcheque::edtbairro, &ChequeFields::bairro, "bairro"},
    {&Ui::Tfrmcheque::edtcidade, &ChequeFields::cidade, "cidade"},
    {&Ui::Tfrmcheque::edtfone, &ChequeFields::fone, "fone"},
    {&Ui::Tfrmcheque::edtcodigo, &ChequeFields::codigo, "codigo"},
    {&Ui::Tfrmcheque::edtdata, &ChequeFields::data, "data"},
    {&Ui::Tfrmcheque::edtdescricao, &ChequeFields::descricao, "descricao"},
    {&Ui::Tfrmcheque::edtdocumento, &ChequeFields::documento, "documento"},
    {&Ui::Tfrmcheque::edtconta, &ChequeFields::conta, "conta"},
    {&Ui::Tfrmcheque::edtagencia, &ChequeFields::agencia, "agencia"},
    {&Ui::Tfrmcheque::edtvencimento, &ChequeFields::vencimento, "vencimento"},
    {&Ui::Tfrmcheque::edtvalor, &ChequeFields::valor, "valor"},
    {&Ui::Tfrmcheque::edtbanco, &ChequeFields::banco, "banco"},
};

bool bancoCorrente() {
    const tv::Table& bancos = *dm->tblbancos;
    return bancos.isOpen() && bancos.recNo() > 0 && !bancos.field("codigo").isNull();
}

// A refused save: the reason in the system's box and the focus on the box at fault.
void recusa(QLineEdit* edit, const QString& motivo) {
    tv::beep();
    mensagem(motivo, 0);
    edit->setFocus();
}

} // namespace

Tfrmcheque::Tfrmcheque(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::Tfrmcheque>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

Tfrmcheque::~Tfrmcheque() = default;

QList<QLineEdit*> Tfrmcheque::edits() const {
    return {ui_->edtcnpj,     ui_->edtie,      ui_->edtnome,      ui_->edtendereco, ui_->edtbairro,
            ui_->edtcidade,   ui_->edtfone,    ui_->edtcodigo,    ui_->edtdata,     ui_->edtdescricao,
            ui_->edtconta,    ui_->edtagencia, ui_->edtdocumento, ui_->edtvalor,    ui_->edtvencimento,
            ui_->edtcodbanco, ui_->edtbanco};
}

void Tfrmcheque::FormCreate() {
    quando = QDateTime::currentDateTime();
    quem = 0;

    const std::pair<QLineEdit*, int> limites[] = {
        {ui_->edtcnpj, 20},      {ui_->edtie, 20},     {ui_->edtnome, 60},    {ui_->edtendereco, 60},
        {ui_->edtbairro, 30},    {ui_->edtcidade, 30}, {ui_->edtfone, 40},    {ui_->edtcodigo, 20},
        {ui_->edtdescricao, 65}, {ui_->edtconta, 10},  {ui_->edtagencia, 10}, {ui_->edtdocumento, 10},
        {ui_->edtbanco, 20}};
    // Only typing is limited: a stored text longer than its box (a cheque number of 13) is shown
    // and saved whole.
    for (const auto& [edit, tamanho] : limites) {
        tv::limitTyping(edit, tamanho);
        tv::forceCase(edit, tv::LetterCase::Upper);
    }
    // A CMC-7 reader types the cheque's line into the first box, which the form opens in.
    tv::EditValidator::of(ui_->edtcnpj)->setLongerTyping(kTamanhoLinhaCmc7, podesercmc7);
    tv::forceCase(ui_->edtvalor, tv::LetterCase::Upper);
    ui_->edtvalor->setAlignment(Qt::AlignRight);
    tv::makeDateEdit(ui_->edtdata);
    tv::makeDateEdit(ui_->edtvencimento);

    const QIcon lupa = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    ui_->btbuscacli->setIcon(lupa);
    ui_->btbuscabanco->setIcon(lupa);

    for (QLineEdit* e : edits()) {
        tv::setFocusColor(e, false);
        e->installEventFilter(this);
        ligaTeclas(e);
    }
    connect(ui_->btsalva, &QPushButton::clicked, this, [this] { executa([this] { btsalvaClick(); }); });
    connect(ui_->btcancela, &QPushButton::clicked, this, [this] { btcancelaClick(); });
    connect(ui_->btbuscacli, &QToolButton::clicked, this, [this] { executa([this] { btbuscacliClick(); }); });
    connect(ui_->btbuscabanco, &QToolButton::clicked, this,
            [this] { executa([this] { btbuscabancoClick(); }); });
    // ESC in any box closes the form, the responsible's name included (it has no keys of its own).
    const auto cancela = [this] {
        btcancelaClick();
    };
    tv::armButtonKeys(this, cancela, cancela);
}

// Key down moves the focus and starts the look-ups; the character filter decides what is typed.
void Tfrmcheque::ligaTeclas(QLineEdit* e) {
    tv::KeyRouter::onKeyDown(e, [this, e](int& key, Qt::KeyboardModifiers) {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key = 0;
            if (e == ui_->edtcnpj) {
                if (lecmc7(e->text()).reconhecida) {
                    executa([this] { edtcnpjCmc7(); });
                    break;
                }
                tv::focusNext(e); // the look-up fills the boxes while the user is in the next one
                executa([this] { edtcnpjLookup(); });
            } else if (e == ui_->edtie) {
                tv::focusNext(e);
                executa([this] { edtieLookup(); });
            } else if (e == ui_->edtcodigo) {
                executa([this] { edtcodigoLookup(); });
            } else if (e == ui_->edtcodbanco) {
                executa([this] { edtcodbancoLookup(); });
            } else if (e == ui_->edtbanco) {
                executa([this] { btsalvaClick(); });
            } else {
                tv::focusNext(e);
            }
            break;
        case Qt::Key_Down:
            key = 0;
            tv::focusNext(e);
            break;
        case Qt::Key_Up:
            key = 0;
            tv::focusPrevious(e);
            break;
        case Qt::Key_Escape:
            key = 0;
            btcancelaClick();
            break;
        default:
            break;
        }
    });

    if (e == ui_->edtvalor) {
        tv::KeyRouter::onKeyPress(e, [e](QChar& ch) {
            const bool cheio = e->text().size() - e->selectedText().size() >= kValorDigitado;
            if (!tv::keepMoneyChar(ch) || (ch != QChar('\b') && cheio))
                ch = QChar();
        });
    } else if (e == ui_->edtcodbanco) {
        tv::KeyRouter::onKeyPress(e, [](QChar& ch) {
            if (!tv::keepDigitChar(ch))
                ch = QChar();
        });
    } else if (e == ui_->edtcnpj || e == ui_->edtie) {
        tv::KeyRouter::onKeyPress(e, [](QChar& ch) {
            if (ch == QChar('\x1b') || ch == QChar('"'))
                ch = QChar();
        });
    } else if (e != ui_->edtcodigo && e != ui_->edtbanco) {
        tv::KeyRouter::onKeyPress(e, [](QChar& ch) {
            if (tv::isRefusedChar(ch))
                ch = QChar();
        });
    }
}

void Tfrmcheque::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!ativado_) {
        ativado_ = true;
        executa([this] { FormActivate(); });
    }
}

bool Tfrmcheque::eventFilter(QObject* watched, QEvent* e) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && e->type() == QEvent::FocusIn) {
        tv::setFocusColor(edit, true);
        edit->selectAll(); // entering a box selects its text, so typing replaces it
    } else if (edit && e->type() == QEvent::FocusOut) {
        // Only leaving a box inside the form counts: a look-up window or a message opening over
        // the form does not leave the box.
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::ActiveWindowFocusReason)
            return QDialog::eventFilter(watched, e);
        if (edit == ui_->edtdata || edit == ui_->edtvalor || edit == ui_->edtvencimento ||
            edit == ui_->edtcodbanco)
            executa([&] { edtdataExit(edit); });
        else
            tv::setFocusColor(edit, false);
    }
    return QDialog::eventFilter(watched, e);
}

void Tfrmcheque::FormActivate() {
    limpa();
    if (!novo)
        leCheque();
    ui_->edtcnpj->setFocus();
}

ChequeRegister Tfrmcheque::registro() const {
    return ChequeRegister(*dm->tblcheque);
}

// The boxes as they show now.
ChequeFields Tfrmcheque::campos() const {
    ChequeFields cheque;
    for (const Caixa& c : kCaixas)
        cheque.*c.texto = tv::maskText(ui_.get()->*c.edit);
    cheque.cmc7 = cmc7_;
    return cheque;
}

QLineEdit* Tfrmcheque::caixa(const QString& campo) const {
    for (const Caixa& c : kCaixas)
        if (campo == QLatin1String(c.campo))
            return ui_.get()->*c.edit;
    return ui_->edtcnpj;
}

// Fills the boxes from the current cheque, and keeps the cheque as read and what the boxes show:
// the save writes only what the user changes, and only over the cheque as it was read.
void Tfrmcheque::leCheque() {
    const tv::Table& t = *dm->tblcheque;
    lido_.reset();
    mostrado_ = ChequeFields();
    if (!t.isOpen() || t.recNo() <= 0)
        return;
    mostraCheque(registro().readCurrent());
}

void Tfrmcheque::mostraCheque(const ChequeRegister::Opened& cheque) {
    const tv::Table& t = *dm->tblcheque;
    lido_ = cheque;
    cmc7_ = cheque.fields.cmc7;
    for (const Caixa& c : kCaixas)
        (ui_.get()->*c.edit)->setText(cheque.fields.*c.texto);
    // Shown, never written: the responsible client's name and the bank code.
    ui_->edtnomecli->setText(t.field("nomecli").text());
    const tv::Field& banco = t.field("codigobanco");
    ui_->edtcodbanco->setText(banco.textOf(cheque.record.values.value(banco.index())));
    mostrado_ = campos();
}

void Tfrmcheque::limpa() {
    for (QLineEdit* e : {ui_->edtcnpj, ui_->edtie, ui_->edtnome, ui_->edtendereco, ui_->edtbairro,
                         ui_->edtcidade, ui_->edtfone, ui_->edtcodigo, ui_->edtnomecli})
        e->clear();
    if (!codigoclientepadrao.isEmpty()) {
        ui_->edtcodigo->setText(codigoclientepadrao);
        ui_->edtnomecli->setText(nomeclientepadrao);
    }
    ui_->edtdata->setText(QDate::currentDate().toString(kFormatoData));
    ui_->edtdescricao->clear();
    ui_->edtdocumento->clear();
    ui_->edtvalor->setText(formatavalor(0));
    ui_->edtvencimento->setText(tv::maskText(ui_->edtdata));
    ui_->edtbanco->clear();
    cmc7_.clear();
    // The next cheque's holder is told of her returned cheques again.
    avisodevolvidos().esquece();
}

QString Tfrmcheque::formatacpfcnpj(const QString& texto) {
    if (!sodigitos(texto))
        return texto;
    const QString d = sonumeros(texto);
    if (d.size() == 11)
        return d.mid(0, 3) + "." + d.mid(3, 3) + "." + d.mid(6, 3) + "-" + d.mid(9, 2);
    if (d.size() == 14)
        return d.mid(0, 2) + "." + d.mid(2, 3) + "." + d.mid(5, 3) + "/" + d.mid(8, 4) + "-" + d.mid(12, 2);
    return texto;
}

// A CMC-7 line read or typed into the first box fills the bank, agency, account and cheque number
// and is kept for the save; the box is emptied for the holder's CPF/CNPJ. A line whose check digits
// fail fills nothing.
void Tfrmcheque::edtcnpjCmc7() {
    const LeituraCmc7 leitura = lecmc7(ui_->edtcnpj->text());
    ui_->edtcnpj->clear();
    ui_->edtcnpj->setFocus();
    if (!leitura.valida) {
        tv::beep();
        mensagem(leitura.erro, 0);
        return;
    }
    const Cmc7& c = leitura.campos;
    cmc7_ = c.digitos;
    ui_->edtagencia->setText(c.agencia);
    QString conta = c.conta;
    while (conta.size() > 1 && conta.startsWith(u'0'))
        conta.remove(0, 1);
    ui_->edtconta->setText(conta);
    ui_->edtdocumento->setText(c.numero);
    const int banco = c.banco.toInt();
    ui_->edtcodbanco->setText(QString::number(banco));
    ui_->edtbanco->setText(localizabanco(banco) ? dm->tblbancos->field("banco").text() : QString());
}

void Tfrmcheque::edtcnpjLookup() {
    if (ui_->edtcnpj->text().isEmpty())
        return;
    ui_->edtcnpj->setText(formatacpfcnpj(ui_->edtcnpj->text()));
    const QString texto = ui_->edtcnpj->text();
    if (localizacliente(texto)) {
        copiaCliente();
    } else {
        const QVariantMap cheque = chequeanterior("cnpj", texto);
        if (!cheque.isEmpty())
            loaddados(cheque);
    }
    avisadevolvidos();
}

void Tfrmcheque::edtieLookup() {
    const QString texto = ui_->edtie->text();
    if (texto.isEmpty())
        return;
    const QVariantMap cheque = chequeanterior("ie", texto);
    if (!cheque.isEmpty())
        loaddados(cheque);
    avisadevolvidos();
}

void Tfrmcheque::avisadevolvidos() {
    // The warning is for the cheque the cashier takes at the counter, not for one changed later.
    if (!novo)
        return;
    bool numero = false;
    const int codigo = ui_->edtcodigo->text().trimmed().toInt(&numero);
    avisodevolvidos().avisa(dm->dbdados, ui_->edtcnpj->text(), ui_->edtie->text(),
                            numero ? QVariant(codigo) : QVariant());
}

// The holder's data of the cheque found; an empty field leaves its box as typed.
void Tfrmcheque::loaddados(const QVariantMap& cheque) {
    const tv::Table& t = *dm->tblcheque;
    const std::pair<QLineEdit*, const char*> campos[] = {
        {ui_->edtcnpj, "cnpj"},         {ui_->edtie, "ie"},         {ui_->edtnome, "nome"},
        {ui_->edtendereco, "endereco"}, {ui_->edtbairro, "bairro"}, {ui_->edtcidade, "cidade"},
        {ui_->edtbanco, "banco"}};
    for (const auto& [edit, campo] : campos) {
        const QVariant valor = cheque.value(campo);
        const QString texto = t.field(campo).textOf(valor);
        if (!valor.isNull() && !texto.isEmpty())
            edit->setText(texto);
    }
}

QVariantMap chequeanterior(const QString& indice, const QString& texto) {
    tv::Database& db = dm->dbdados;
    const tv::Table& t = *dm->tblcheque;
    QStringList ordem = db.indexColumns(t.tableName(), indice);
    for (const QString& chave : db.indexColumns(t.tableName(), QString()))
        if (!ordem.contains(chave)) // the record key orders cheques of one holder, as in the list
            ordem << chave;
    static const char* const campos[] = {"cnpj", "ie", "nome", "endereco", "bairro", "cidade", "banco"};
    QStringList colunas;
    for (const char* campo : campos)
        colunas << t.field(campo).name().toLower();
    const auto linhas = db.select("SELECT " + colunas.join(", ") + " FROM " + t.tableName() + " WHERE " +
                                      ordem.first() + " = ? ORDER BY " + ordem.join(", ") + " LIMIT 1",
                                  {texto});
    QVariantMap cheque;
    if (linhas.isEmpty())
        return cheque;
    for (int i = 0; i < colunas.size(); ++i)
        cheque.insert(colunas.at(i), db.fromStorage(linhas.first().at(i), t.field(colunas.at(i)).type()));
    return cheque;
}

// A registered client signs the cheque and answers for it.
void Tfrmcheque::copiaCliente() {
    const tv::Table& c = *dm->tblcli;
    const std::pair<QLineEdit*, const char*> campos[] = {
        {ui_->edtcnpj, "cnpj"},         {ui_->edtie, "ie"},         {ui_->edtnome, "nome"},
        {ui_->edtendereco, "endereco"}, {ui_->edtbairro, "bairro"}, {ui_->edtcidade, "cidade"},
        {ui_->edtfone, "fone"}};
    for (const auto& [edit, campo] : campos)
        edit->setText(c.field(campo).text());
    mostraCliente();
}

bool Tfrmcheque::clienteCorrente() const {
    const tv::Table& c = *dm->tblcli;
    return c.isOpen() && c.recNo() > 0 && !c.field("codigo").isNull();
}

void Tfrmcheque::mostraCliente() {
    ui_->edtcodigo->setText(dm->tblcli->field("codigo").text());
    ui_->edtnomecli->setText(dm->tblcli->field("nome").text());
}

void Tfrmcheque::edtcodigoLookup() {
    bool achou;
    if (!ui_->edtcodigo->text().isEmpty()) {
        ui_->edtcodigo->setText(formatacpfcnpj(ui_->edtcodigo->text()));
        achou = localizacliente(ui_->edtcodigo->text());
    } else {
        abrebuscacliente(this);
        achou = clienteCorrente();
    }
    if (achou) {
        mostraCliente();
        avisadevolvidos();
        ui_->edtdata->setFocus();
    } else {
        tv::beep();
        mensagem("O cadastro solicitado não foi encontrado !", 0);
        ui_->edtcodigo->clear();
        ui_->edtnomecli->clear();
        ui_->edtcodigo->setFocus();
    }
}

void Tfrmcheque::btbuscacliClick() {
    abrebuscacliente(this);
    if (clienteCorrente()) {
        avisacliente();
        mostraCliente();
        avisadevolvidos();
    } else {
        ui_->edtcodigo->setFocus();
    }
}

void Tfrmcheque::edtcodbancoLookup() {
    bool achou;
    const QString digitos = sonumeros(ui_->edtcodbanco->text());
    if (!digitos.isEmpty()) {
        bool ok = false;
        const qint64 numero = digitos.toLongLong(&ok);
        achou = ok && numero <= std::numeric_limits<int>::max() && localizabanco(int(numero));
    } else {
        Tfrmbuscabanco janela(this);
        janela.exec();
        achou = bancoCorrente();
    }
    if (achou) {
        ui_->edtcodbanco->setText(dm->tblbancos->field("codigo").text());
        ui_->edtbanco->setText(dm->tblbancos->field("banco").text());
        ui_->edtbanco->setFocus();
    } else {
        tv::beep();
        mensagem("O banco solicitado não foi encontrado !", 0);
        ui_->edtcodbanco->clear();
        ui_->edtcodbanco->setFocus();
    }
}

void Tfrmcheque::btbuscabancoClick() {
    Tfrmbuscabanco janela(this);
    janela.exec();
    if (bancoCorrente()) {
        ui_->edtcodbanco->setText(dm->tblbancos->field("codigo").text());
        ui_->edtbanco->setText(dm->tblbancos->field("banco").text());
    }
}

void Tfrmcheque::edtdataExit(QWidget* sender) {
    tv::setFocusColor(sender, false);
    const QString hoje = QDate::currentDate().toString(kFormatoData);
    if (!datavalida(tv::maskText(ui_->edtdata)))
        ui_->edtdata->setText(hoje);
    if (!datavalida(tv::maskText(ui_->edtvencimento)))
        ui_->edtvencimento->setText(hoje);
    ui_->edtvalor->setText(reformatavalor(ui_->edtvalor->text()));
}

// The register checks what the boxes hold and saves it; a refused box gets the focus, and the boxes
// keep what was typed whatever went wrong.
void Tfrmcheque::btsalvaClick() {
    const ChequeFields digitados = campos();
    try {
        if (novo)
            registro().append(digitados);
        else
            registro().change(lido_, mostrado_, digitados);
    } catch (const ChequeRefused& recusado) {
        recusa(caixa(recusado.field()), recusado.text());
        return;
    } catch (const tv::DbError& erro) {
        if (!novo && (erro.fault() == tv::DbFault::Changed || erro.fault() == tv::DbFault::Vanished)) {
            recusaAlteracao(erro);
            return;
        }
        throw;
    }
    limpa();
    novo = true;
    lido_.reset();
    mostrado_ = ChequeFields();
    ui_->edtcnpj->setFocus();
}

// Another workstation saved or deleted the cheque after this form read it: nothing was written,
// and the list shows the cheque as the database holds it now. A changed cheque may be read again;
// refusing keeps the boxes as typed.
void Tfrmcheque::recusaAlteracao(const tv::DbError& erro) {
    tv::beep();
    if (erro.fault() == tv::DbFault::Vanished) {
        mensagem(erro.text(), 0);
        return;
    }
    if (!mensagem(erro.text() +
                      "\nCarregar o cheque como está gravado agora, descartando o que foi digitado ?!",
                  1))
        return;
    mostraCheque(registro().readAgain(*lido_));
    ui_->edtcnpj->setFocus();
}

void Tfrmcheque::btcancelaClick() {
    reject();
}
