#include "access/ualerta.h"
#include "platform/widgets/keyrouter.h"
#include "platform/widgets/textfit.h"
#include "ui_ualerta.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

namespace {

// Room left on the screen for the window's frame, which the window manager adds outside it.
constexpr int kBordas = 16;

QPointer<QWidget> principal; // see janelaprincipal

} // namespace

Tfrmalerta::Tfrmalerta(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrmalerta>()) {
    ui->setupUi(this);
    Shape1 = ui->Shape1;
    Shape2 = ui->Shape2;
    lbalerta = ui->lbalerta;
    btok = ui->btok;
    btcancela = ui->btcancela;
    desenho_ = {size(),           Shape2->geometry(),   lbalerta->geometry(), Shape1->geometry(),
                btok->geometry(), btcancela->geometry()};
    setFixedSize(desenho_.janela);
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

void Tfrmalerta::ajustaAoTexto() {
    // Up to two thirds of the screen wide keeps a message readable; a word longer than that may
    // take the whole screen.
    const QScreen* tela = parentWidget() ? parentWidget()->screen() : screen();
    const QRect area = tela ? tela->availableGeometry() : QRect(QPoint(0, 0), desenho_.janela);
    const int margens = desenho_.janela.width() - desenho_.texto.width();
    const tv::TextFit ajuste =
        tv::fitText(lbalerta->text(), lbalerta->font(), lbalerta->alignment(), desenho_.texto.size(),
                    area.width() * 2 / 3 - margens, area.width() - margens - kBordas);
    lbalerta->setWordWrap(ajuste.wordWrap);

    // The label grows to the right and down; the text panel grows with it, the button panel
    // moves down and widens, and the buttons keep their places about the middle.
    const QSize cresce = ajuste.size - desenho_.texto.size();
    lbalerta->setGeometry(QRect(desenho_.texto.topLeft(), ajuste.size));
    Shape2->setGeometry(desenho_.painelTexto.adjusted(0, 0, cresce.width(), cresce.height()));
    Shape1->setGeometry(
        desenho_.painelBotoes.translated(0, cresce.height()).adjusted(0, 0, cresce.width(), 0));
    const QPoint meio(cresce.width() / 2, cresce.height());
    btok->setGeometry(desenho_.ok.translated(meio));
    btcancela->setGeometry(desenho_.cancela.translated(meio));
    setFixedSize(desenho_.janela + cresce);
}

void Tfrmalerta::setVisible(bool visible) {
    // Before the dialog places itself over its parent, so that it centres the final size.
    if (visible && !isVisible())
        ajustaAoTexto();
    QDialog::setVisible(visible);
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

bool mensagem(const QString& texto, int qual) {
    return mostraalerta(texto, qual, principal);
}

void definejanelaprincipal(QWidget* janela) {
    principal = janela;
}

QWidget* janelaprincipal() {
    return principal;
}
