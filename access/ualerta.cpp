#include "access/ualerta.h"
#include "platform/widgets/keyrouter.h"
#include "ui_ualerta.h"

#include <QApplication>
#include <QKeyEvent>

Tfrmalerta::Tfrmalerta(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrmalerta>()) {
    ui->setupUi(this);
    Shape1 = ui->Shape1;
    Shape2 = ui->Shape2;
    lbalerta = ui->lbalerta;
    btok = ui->btok;
    btcancela = ui->btcancela;
    // No close box and no system menu: the box is answered with its own keys.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFocusPolicy(Qt::StrongFocus);
    connect(btok, &QToolButton::clicked, this, &Tfrmalerta::btokClick);
    connect(btcancela, &QToolButton::clicked, this, &Tfrmalerta::btcancelaClick);
    tv::KeyRouter::onKeyDown(this,
                             [this](int& key, Qt::KeyboardModifiers shift) { FormKeyDown(key, shift); });
    tv::KeyRouter::onKeyPress(this, [this](QChar& key) { FormKeyPress(key); });
}

Tfrmalerta::~Tfrmalerta() = default;

void Tfrmalerta::FormActivate() {
    if (qual == 0) {
        btok->setVisible(true);
        btcancela->setVisible(false);
    }
}

void Tfrmalerta::FormKeyDown(int& key, Qt::KeyboardModifiers /*shift*/) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        btok->click();
    } else if (key == Qt::Key_Escape) {
        key = 0;
        btcancela->click();
    }
}

void Tfrmalerta::FormKeyPress(QChar& key) {
    if (key == u'\x1b') {
        key = u'2';
    }
    // A hidden button still answers: the information box can be cancelled too.
    if (key == u'1') {
        btok->click();
    } else if (key == u'2') {
        btcancela->click();
    }
}

void Tfrmalerta::btokClick() {
    confirma = true;
    close();
}

void Tfrmalerta::btcancelaClick() {
    confirma = false;
    close();
}

void Tfrmalerta::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void Tfrmalerta::keyPressEvent(QKeyEvent* event) {
    // Every key has been through FormKeyDown and FormKeyPress; QDialog's own ESC and ENTER
    // (reject, default button) must not answer for them.
    event->accept();
}

bool mostraalerta(const QString& texto, int qual, QWidget* parent) {
    auto* frmalerta = new Tfrmalerta(parent ? parent : QApplication::activeWindow());
    frmalerta->lbalerta->setText(texto);
    frmalerta->qual = qual;
    frmalerta->exec();
    const bool confirma = frmalerta->confirma;
    frmalerta->deleteLater();
    return confirma;
}
