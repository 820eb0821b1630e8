#include "clients/ufiltrocli.h"

#include "access/tarvolinapp.h"
#include "app/udm.h"
#include "platform/filter_quoting.h"
#include "platform/widgets/buttonkeys.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/keyrouter.h"
#include "ui_ufiltrocli.h"

#include <QScreen>

namespace {

// " and <left> like '<text>%'" (prefix) or " and <left> like '%<text>%'" (contains), the typed text
// taken literally; nothing for an empty text.
QString comeca(const QString& left, const QString& text) {
    return text.isEmpty() ? QString()
                          : " and " + left + " like " + tv::filterPattern(text, tv::TextMatch::Prefix);
}
QString contem(const QString& left, const QString& text) {
    return text.isEmpty() ? QString()
                          : " and " + left + " like " + tv::filterPattern(text, tv::TextMatch::Contains);
}

QString flag(const char* field, int item) {
    if (item == 0)
        return QString(" and %1=true").arg(field);
    if (item == 1)
        return QString(" and %1=false").arg(field);
    return {};
}

// The nineteen fields that the general search looks through, joined as one text.
const QString kTodosOsCampos = QStringLiteral(
    "upper(nome+fantasia+contato+pagina+profissao+endereco+bairro+cidade+fone+email+cnpj+ie+im+obs+"
    "referencia+pai+mae+conjuge+naturalidade)");

} // namespace

QString FiltroClientes::texto() const {
    // The clauses follow in this order whatever the order of the fields on the form.
    return "codigo>0 " + comeca("fantasia", fantasia) + comeca("nome", nome) + contem("contato", contato) +
           comeca("bairro", bairro) + comeca("cidade", cidade) + comeca("uf", uf) + contem("email", email) +
           comeca("profissao", profissao) + contem("fone", fone) + contem("upper(obs)", obs) +
           contem(kTodosOsCampos, busca) + flag("cliente", cliente) + flag("fornecedor", fornecedor);
}

Tfrmfiltro::Tfrmfiltro(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrmfiltro>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    setAttribute(Qt::WA_DeleteOnClose);

    ui->rgcli->setItems({"F2 - Clientes", "F3 - Não clientes", "F5 - Todos"});
    ui->rgcli->setItemIndex(2);
    ui->rgforn->setItems({"F6 - Fornecedores", "F7 - Não fornecedores", "F8 - Todos"});
    ui->rgforn->setItemIndex(2);

    const QList<QLineEdit*> edits{ui->edtnome,    ui->edtfantasia, ui->edtbairro, ui->edtcidade,
                                  ui->edtuf,      ui->edtemail,    ui->edtfone,   ui->edtprofissao,
                                  ui->edtcontato, ui->edtobs,      ui->edtbusca};
    for (QLineEdit* e : edits) {
        const bool lower = e == ui->edtemail || e == ui->edtprofissao || e == ui->edtcontato;
        tv::forceCase(e, lower ? tv::LetterCase::Lower : tv::LetterCase::Upper);
        tv::setFocusColor(e, false);
        e->installEventFilter(this);
        tv::KeyRouter::onKeyPress(e, [this](QChar& key) { edtnomeKeyPress(key); });
    }
    QList<QWidget*> comTeclas(edits.begin(), edits.end());
    comTeclas << ui->btaplica << ui->btlimpa;
    for (QWidget* w : comTeclas)
        tv::KeyRouter::onKeyDown(
            w, [this, w](int& key, Qt::KeyboardModifiers shift) { edtnomeKeyDown(w, key, shift); });

    connect(ui->btaplica, &QPushButton::clicked, this, [this] { executa([this] { btaplicaClick(); }); });
    connect(ui->btlimpa, &QPushButton::clicked, this, [this] { executa([this] { btlimpaClick(); }); });
    connect(ui->btvolta, &QPushButton::clicked, this, [this] { btvoltaClick(); });
    // "&Aplicar" and "&Limpar" keep the edits' keys; ESC elsewhere (a radio item) does nothing.
    tv::armButtonKeys(this, [this] { btvoltaClick(); });
}

Tfrmfiltro::~Tfrmfiltro() = default;

void Tfrmfiltro::FormActivate() {
    // Nothing to set: the shared date routines always write and read "dd/mm/yyyy".
}

FiltroClientes Tfrmfiltro::campos() const {
    FiltroClientes f;
    f.nome = ui->edtnome->text();
    f.fantasia = ui->edtfantasia->text();
    f.bairro = ui->edtbairro->text();
    f.cidade = ui->edtcidade->text();
    f.uf = ui->edtuf->text();
    f.email = ui->edtemail->text();
    f.fone = ui->edtfone->text();
    f.profissao = ui->edtprofissao->text();
    f.contato = ui->edtcontato->text();
    f.obs = ui->edtobs->text();
    f.busca = ui->edtbusca->text();
    f.cliente = ui->rgcli->itemIndex();
    f.fornecedor = ui->rgforn->itemIndex();
    return f;
}

void Tfrmfiltro::btaplicaClick() {
    tv::Table& cli = *dm->tblcli;
    // One read of the rows; a filter the table refuses leaves it as it was and the form open.
    cli.setView(cli.indexName(), campos().texto(), true);
    close();
}

void Tfrmfiltro::btlimpaClick() {
    tv::Table& cli = *dm->tblcli;
    cli.setView(cli.indexName(), QString(), false);
    close();
}

void Tfrmfiltro::btvoltaClick() {
    close();
}

void Tfrmfiltro::edtnomeEnter(QWidget* sender) {
    tv::setFocusColor(sender, true);
}

void Tfrmfiltro::edtnomeExit(QWidget* sender) {
    tv::setFocusColor(sender, false);
}

void Tfrmfiltro::edtnomeKeyDown(QWidget* sender, int& key, Qt::KeyboardModifiers) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        tv::focusNext(sender);
        break;
    case Qt::Key_Up:
        tv::focusPrevious(sender);
        break;
    case Qt::Key_Escape:
        key = 0; // swallowed before the form closes
        btvoltaClick();
        return;
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F5:
        ui->rgcli->setItemIndex(key == Qt::Key_F2 ? 0 : key == Qt::Key_F3 ? 1 : 2);
        break;
    case Qt::Key_F6:
    case Qt::Key_F7:
    case Qt::Key_F8:
        ui->rgforn->setItemIndex(key - Qt::Key_F6);
        break;
    default:
        return;
    }
    key = 0;
}

void Tfrmfiltro::edtnomeKeyPress(QChar& key) {
    if (tv::isRefusedChar(key))
        key = QChar();
}

bool Tfrmfiltro::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

bool Tfrmfiltro::eventFilter(QObject* watched, QEvent* e) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        if (e->type() == QEvent::FocusIn)
            edtnomeEnter(edit);
        else if (e->type() == QEvent::FocusOut)
            edtnomeExit(edit);
    }
    return QDialog::eventFilter(watched, e);
}

void Tfrmfiltro::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Centred on the screen, not on the search window.
    if (const QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}
