#include "clients/uavisocli.h"

#include "access/ualerta.h"
#include "app/udm.h"
#include "platform/widgets/keyrouter.h"
#include "ui_uavisocli.h"
#include "util/ufuncoes.h"

Tfrmavisocli::Tfrmavisocli(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrmavisocli>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    tv::KeyRouter::onKeyDown(this,
                             [this](int& key, Qt::KeyboardModifiers shift) { FormKeyDown(key, shift); });
    connect(ui->btvolta, &QToolButton::clicked, this, [this] { btvoltaClick(); });
}

Tfrmavisocli::~Tfrmavisocli() = default;

void Tfrmavisocli::FormShow() {
    const tv::Table& cli = *dm->tblcli;
    ui->DBEdit1->setText(cli.field("codigo").text());
    ui->DBEdit2->setText(cli.field("nome").text());
    ui->DBEdit1->setCursorPosition(0);
    ui->DBEdit2->setCursorPosition(0);
    ui->DBMemo1->setPlainText(cli.field("obs").text());
}

void Tfrmavisocli::FormKeyDown(int& key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Escape)
        return;
    key = 0;
    ui->btvolta->click();
}

void Tfrmavisocli::btvoltaClick() {
    close();
}

void Tfrmavisocli::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

bool localizacliente(const QString& texto) {
    tv::Table& cli = *dm->tblcli;
    cli.close();
    cli.setView(cli.indexName(), QString(), false);
    cli.open();
    cli.setIndexName("cnpj");
    bool achou = cli.findKey({texto});
    if (!achou) {
        cli.setIndexName("ie");
        achou = cli.findKey({texto});
    }
    if (!achou && !texto.isEmpty() && texto.size() <= 8 && sodigitos(texto)) {
        cli.setIndexName("");
        achou = cli.findKey({texto.toLongLong()});
    }
    if (!achou)
        return false;
    avisacliente();
    if (textobool(cli.field("bloqueio").text())) {
        mensagem("O cadastro está bloqueado para operacões comerciais !", 0);
        return false;
    }
    return true;
}

namespace {

std::function<void()>& avisoescolha() {
    static std::function<void()> aviso;
    return aviso;
}

} // namespace

void defineavisoescolha(std::function<void()> aviso) {
    avisoescolha() = std::move(aviso);
}

void avisaescolha() {
    if (avisoescolha())
        avisoescolha()();
}

void avisacliente() {
    if (textobool(dm->tblcli->field("alerta").text())) {
        Tfrmavisocli aviso(janelaprincipal());
        aviso.exec();
    }
}
