#include "access/usenha.h"

#include "access/ualerta.h"
#include "app/udm.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/keyrouter.h"
#include "ui_usenha.h"

#include <QEvent>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>

namespace {

const QString loginSql =
    QStringLiteral("select funcion.codigo,funcion.nome,acessos.acesso from funcion,acessos where "
                   "acessos.codigo=funcion.codigo and acesso=? and funcion.codenome=? and funcion.senha=?");

bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Shows every character of a password as '*', whatever the platform's own mask character is.
class AsteriskPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

Tfrmsenha::Tfrmsenha(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrmsenha>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* asterisk = new AsteriskPasswordStyle;
    asterisk->setParent(this);
    ui->edtsenha->setStyle(asterisk);

    for (QLineEdit* edit : {ui->edtuser, ui->edtsenha}) {
        tv::forceCase(edit, tv::LetterCase::Upper);
        tv::setFocusColor(edit, false);
        edit->installEventFilter(this);
        tv::KeyRouter::onKeyPress(edit, [this](QChar& key) { edtuserKeyPress(key); });
    }
    tv::KeyRouter::onKeyDown(ui->edtuser,
                             [this](int& key, Qt::KeyboardModifiers shift) { edtuserKeyDown(key, shift); });
    tv::KeyRouter::onKeyDown(ui->edtsenha,
                             [this](int& key, Qt::KeyboardModifiers shift) { edtsenhaKeyDown(key, shift); });
    connect(ui->btok, &QToolButton::clicked, this, [this] { btokClick(); });

    FormCreate();
}

Tfrmsenha::~Tfrmsenha() = default;

void Tfrmsenha::FormCreate() {
    autorizado = false;
    nomequem.clear();
}

void Tfrmsenha::btokClick() {
    const QString user = ui->edtuser->text();
    const QString senha = ui->edtsenha->text();
    if (!user.isEmpty() && !senha.isEmpty()) {
        // Bound parameters: whatever was typed is compared as text and never becomes SQL.
        dm->qru.setSql(loginSql, {acesso, user, senha});
        dm->qru.open();
        if (!dm->qru.value("codigo").isNull()) {
            autorizado = true;
            quem = dm->qru.value("codigo").toInt();
            nomequem = dm->qru.text("nome");
        }
    }
    done(autorizado ? QDialog::Accepted : QDialog::Rejected);
}

void Tfrmsenha::edtuserEnter(QWidget* sender) {
    tv::setFocusColor(sender, true);
}

void Tfrmsenha::edtuserExit(QWidget* sender) {
    tv::setFocusColor(sender, false);
}

void Tfrmsenha::edtuserKeyDown(int& key, Qt::KeyboardModifiers) {
    if (isEnterKey(key))
        ui->edtsenha->setFocus(Qt::TabFocusReason);
    else if (key == Qt::Key_Escape)
        close();
    else if (key == Qt::Key_Up)
        tv::focusPrevious(ui->edtuser);
    else if (key == Qt::Key_Down)
        tv::focusNext(ui->edtuser);
    else
        return;
    key = 0;
}

void Tfrmsenha::edtsenhaKeyDown(int& key, Qt::KeyboardModifiers) {
    if (isEnterKey(key)) {
        // Swallowed before the click: the click may close the dialog.
        key = 0;
        ui->btok->click();
        return;
    }
    if (key == Qt::Key_Escape)
        close();
    else if (key == Qt::Key_Up)
        tv::focusPrevious(ui->edtsenha);
    else if (key == Qt::Key_Down)
        tv::focusNext(ui->edtsenha);
    else
        return;
    key = 0;
}

void Tfrmsenha::edtuserKeyPress(QChar& key) {
    if (tv::isRefusedChar(key))
        key = QChar();
}

bool Tfrmsenha::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->edtuser || watched == ui->edtsenha) {
        auto* edit = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::FocusIn)
            edtuserEnter(edit);
        else if (event->type() == QEvent::FocusOut)
            edtuserExit(edit);
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmsenha::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen, not on the window that asked for the login.
    if (const QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool Login::pedesenha(int acesso, bool pedir) {
    if (!pedir) {
        quem = 1;
        nomequem = "AUTOMATICO";
        return true;
    }
    Tfrmsenha senha(janelaprincipal());
    senha.acesso = acesso;
    senha.exec();
    quem = senha.quem;
    nomequem = senha.nomequem;
    return senha.autorizado;
}

bool Login::autoriza(int acesso) {
    tv::Query& qru = dm->qru;
    qru.setSql("select funcion.codigo,funcion.nome,acessos.acesso from funcion,acessos "
               "where acessos.codigo=funcion.codigo and acesso=? and funcion.codigo=?",
               {acesso, quementrou});
    qru.open();
    bool result = !qru.eof() && !qru.value("codigo").isNull();
    if (!result)
        result = pedesenha(acesso, pedirsenha);
    if (result)
        quemfez = quem;
    return result;
}
