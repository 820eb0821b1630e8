#include "clients/uavisocli.h"

#include "app/udm.h"
#include "platform/widgets/keyrouter.h"
#include "ui_uavisocli.h"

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
