#include "cheques/ucheque.h"

#include "access/tarvolinapp.h"
#include "access/ualerta.h"
#include "app/udm.h"
#include "cheques/ubuscabanco.h"
#include "clients/uavisocli.h"
#include "clients/ubuscacli.h"
#include "platform/dberror.h"
#include "platform/transaction.h"
#include "platform/widgets/buttonkeys.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/keyrouter.h"
#include "ui_ucheque.h"
#include "util/ufuncoes.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>

#include <limits>

namespace {

const char* const kFormatoData = "dd/MM/yyyy";
constexpr int kValorDigitado = 10;

bool numeroInteiro(const QString& text) {
    static const QRegularExpression re("^-?[0-9]{1,18}$");
    return re.match(text.trimmed()).hasMatch();
}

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

// Fills the boxes from the current cheque, and keeps the cheque as read and what the boxes show:
// the save writes only what the user changes, and only over the cheque as it was read.
void Tfrmcheque::leCheque() {
    tv::Table& t = *dm->tblcheque;
    lido_.reset();
    mostrado_.clear();
    if (!t.isOpen() || t.recNo() <= 0)
        return;
    lido_ = t.currentImage();
    const std::pair<QLineEdit*, const char*> campos[] = {{ui_->edtcnpj, "cnpj"},
                                                         {ui_->edtie, "ie"},
                                                         {ui_->edtnome, "nome"},
                                                         {ui_->edtendereco, "endereco"},
                                                         {ui_->edtbairro, "bairro"},
                                                         {ui_->edtcidade, "cidade"},
                                                         {ui_->edtfone, "fone"},
                                                         {ui_->edtcodigo, "codigo"},
                                                         {ui_->edtnomecli, "nomecli"},
                                                         {ui_->edtdata, "data"},
                                                         {ui_->edtdescricao, "descricao"},
                                                         {ui_->edtdocumento, "documento"},
                                                         {ui_->edtconta, "conta"},
                                                         {ui_->edtagencia, "agencia"},
                                                         {ui_->edtvencimento, "vencimento"},
                                                         {ui_->edtvalor, "valor"},
                                                         {ui_->edtcodbanco, "codigobanco"},
                                                         {ui_->edtbanco, "banco"}};
    for (const auto& [edit, campo] : campos) {
        const tv::Field& f = t.field(campo);
        edit->setText(f.isLookup() ? f.text() : f.textOf(lido_->values.value(f.index())));
    }
    const QList<QLineEdit*> boxes = edits();
    mostrado_.take(QList<QWidget*>(boxes.begin(), boxes.end()));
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

void Tfrmcheque::edtcnpjLookup() {
    if (ui_->edtcnpj->text().isEmpty())
        return;
    ui_->edtcnpj->setText(formatacpfcnpj(ui_->edtcnpj->text()));
    const QString texto = ui_->edtcnpj->text();
    if (localizacliente(texto)) {
        copiaCliente();
        return;
    }
    const QVariantMap cheque = chequeanterior("cnpj", texto);
    if (!cheque.isEmpty())
        loaddados(cheque);
}

void Tfrmcheque::edtieLookup() {
    const QString texto = ui_->edtie->text();
    if (texto.isEmpty())
        return;
    const QVariantMap cheque = chequeanterior("ie", texto);
    if (!cheque.isEmpty())
        loaddados(cheque);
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

// Everything the save needs and converts is checked first, so a refused save writes nothing at
// all, not even a movement number.
bool Tfrmcheque::confereCampos() const {
    const QString codigo = ui_->edtcodigo->text();
    if (codigo.trimmed().isEmpty()) {
        recusa(ui_->edtcodigo,
               "Informe o cliente responsável pelo cheque: código, CPF/CNPJ ou inscrição estadual !");
        return false;
    }
    if (!numeroInteiro(codigo)) {
        recusa(ui_->edtcodigo,
               "O cliente responsável deve ser o código: tecle ENTER no campo para localizar o cadastro !");
        return false;
    }
    if (!datavalida(tv::maskText(ui_->edtdata))) {
        recusa(ui_->edtdata, "A data do cheque não é uma data válida !");
        return false;
    }
    if (!datavalida(tv::maskText(ui_->edtvencimento))) {
        recusa(ui_->edtvencimento, "A data de vencimento não é uma data válida !");
        return false;
    }
    try {
        textovalor(ui_->edtvalor->text());
    } catch (const tv::ConversionError&) {
        recusa(ui_->edtvalor, "O valor do cheque não é um valor válido !");
        return false;
    }
    return true;
}

// Back to the cheque opened for change, should anything have moved the list meanwhile.
void Tfrmcheque::abreChequeAlterado() {
    tv::Table& t = *dm->tblcheque;
    if (!lido_ || (t.recordKey() != lido_->key && !t.gotoRecordKey(lido_->key)))
        throw tv::DbError("O cheque em alteração não está mais na lista: foi excluído por outro usuário ?");
}

// The boxes into the record: a new cheque takes them all, a change only those the user changed.
void Tfrmcheque::gravaCampos(bool todos) {
    tv::Table& t = *dm->tblcheque;
    const auto grava = [&](const QLineEdit* edit, const char* campo, const QVariant& valor) {
        if (todos || mostrado_.changed(edit))
            t.field(campo).setValue(valor);
    };
    const auto texto = [&](const QLineEdit* edit, const char* campo) {
        grava(edit, campo, edit->text());
    };
    texto(ui_->edtcnpj, "cnpj");
    texto(ui_->edtie, "ie");
    texto(ui_->edtnome, "nome");
    texto(ui_->edtendereco, "endereco");
    texto(ui_->edtbairro, "bairro");
    texto(ui_->edtcidade, "cidade");
    texto(ui_->edtfone, "fone");
    grava(ui_->edtcodigo, "codigo", ui_->edtcodigo->text().trimmed().toLongLong());
    grava(ui_->edtdata, "data", textodata(tv::maskText(ui_->edtdata)));
    texto(ui_->edtdescricao, "descricao");
    texto(ui_->edtconta, "conta");
    texto(ui_->edtagencia, "agencia");
    texto(ui_->edtdocumento, "documento");
    grava(ui_->edtvalor, "valor", textovalor(ui_->edtvalor->text()));
    grava(ui_->edtvencimento, "vencimento", textodata(tv::maskText(ui_->edtvencimento)));
    texto(ui_->edtbanco, "banco");
}

void Tfrmcheque::grava(double movimento) {
    tv::Table& t = *dm->tblcheque;
    tv::Transaction transacao(t);
    if (novo) {
        t.append();
        t.field("status").setValue(QStringLiteral("A"));
    } else {
        t.edit(*lido_);
    }
    gravaCampos(novo);
    t.field("movimento").setValue(movimento);
    t.post();
    transacao.commit();
}

void Tfrmcheque::btsalvaClick() {
    if (!confereCampos())
        return;
    tv::Table& t = *dm->tblcheque;
    try {
        if (!t.isOpen())
            t.open();
        if (!novo)
            abreChequeAlterado();
        grava(proximomovimento());
    } catch (const tv::DbError& erro) {
        if (!novo && (erro.fault() == tv::DbFault::Changed || erro.fault() == tv::DbFault::Vanished)) {
            recusaAlteracao(erro);
            return;
        }
        // Nothing was written and the list is as it was; the boxes keep what was typed.
        throw tv::DbError(tv::failureText("O cheque não foi gravado.", erro), erro.fault());
    }
    limpa();
    novo = true;
    lido_.reset();
    mostrado_.clear();
    ui_->edtcnpj->setFocus();
}

// The cheque as the form read it, as the user knows it: number, holder and value.
QString Tfrmcheque::qualCheque() const {
    const tv::Table& t = *dm->tblcheque;
    const auto texto = [&](const char* campo) {
        const tv::Field& f = t.field(campo);
        return f.textOf(lido_ ? lido_->values.value(f.index()) : QVariant()).trimmed();
    };
    QString cheque = "O cheque";
    if (!texto("documento").isEmpty())
        cheque += " nº " + texto("documento");
    if (!texto("nome").isEmpty())
        cheque += " de " + texto("nome");
    return cheque + ", no valor de R$ " + texto("valor") + ",";
}

// Another workstation saved or deleted the cheque after this form read it: nothing was written,
// and the list shows the cheque as the database holds it now. A changed cheque may be read again;
// refusing keeps the boxes as typed.
void Tfrmcheque::recusaAlteracao(const tv::DbError& erro) {
    tv::beep();
    if (erro.fault() == tv::DbFault::Vanished) {
        // The cheque is gone: the list reads its cheques again, so it shows none the database does
        // not hold.
        try {
            dm->tblcheque->refresh();
        } catch (const tv::DbError&) {
            // The connection itself is gone; the next command says so.
        }
        mensagem(qualCheque() + " foi excluído por outra estação depois de aberto aqui: a alteração não "
                                "foi gravada !",
                 0);
        return;
    }
    if (!mensagem(qualCheque() + " foi alterado por outra estação depois de aberto aqui: a alteração não "
                                 "foi gravada.\nCarregar o cheque como está gravado agora, descartando o que "
                                 "foi digitado ?!",
                  1))
        return;
    abreChequeAlterado();
    leCheque();
    ui_->edtcnpj->setFocus();
}

void Tfrmcheque::btcancelaClick() {
    reject();
}

double proximomovimento() {
    // The company query is not read again here: every report that shows it reopens it first, and
    // reading its whole record (the logo included) on every save would slow the save down.
    return double(tv::drawCounter(dm->dbdados, "sistema", "movimento"));
}
