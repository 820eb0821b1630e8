#include "access/firststart.h"

#include "access/backupoffer.h"
#include "access/ualerta.h"
#include "platform/widgets/buttonkeys.h"
#include "platform/widgets/formconventions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace tv {

namespace {

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The keys of the first start's windows: ENTER moves on to the next control, ESC cancels.
bool routeKey(QDialog* dialog, QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || qobject_cast<QPushButton*>(watched))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (isEnter(key)) {
        focusNext(static_cast<QWidget*>(watched));
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        dialog->reject();
        return true;
    }
    return false;
}

QPushButton* addButtons(QDialog* dialog, QVBoxLayout* layout, QPushButton** cancel) {
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton("Ok", dialog);
    *cancel = new QPushButton("Cancelar", dialog);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(*cancel);
    layout->addLayout(row);
    QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

QLineEdit* addEdit(QDialog* dialog, QFormLayout* form, const QString& label, const QString& name) {
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(name);
    form->addRow(label, edit);
    edit->installEventFilter(dialog);
    return edit;
}

} // namespace

bool holdsWorkingFiles(const QString& dir) {
    const QDir d(dir);
    if (d.exists("dblocal.db"))
        return true;
    // The menu starts the program in the home directory, where a "temp" folder is no sign of ours.
    if (QFileInfo(dir).canonicalFilePath() == QFileInfo(QDir::homePath()).canonicalFilePath())
        return false;
    return QFileInfo(d.filePath("temp")).isDir() || d.exists("logo.bmp");
}

QString userWorkDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/tarvolin";
}

bool chooseWorkDir() {
    if (holdsWorkingFiles(QDir::currentPath()))
        return true;
    const QString dir = userWorkDir();
    if (!holdsWorkingFiles(dir) && !FirstStart(dir).run())
        return false;
    QDir::setCurrent(dir);
    return true;
}

FirstStartConnectionDialog::FirstStartConnectionDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Tarvolin - Banco de dados");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Onde ficam os dados do Tarvolin?", this));
    local_ = new QRadioButton("Neste computador", this);
    server_ = new QRadioButton("Num servidor PostgreSQL", this);
    local_->setObjectName("rblocal");
    server_->setObjectName("rbservidor");
    local_->setChecked(true);
    layout->addWidget(local_);
    layout->addWidget(server_);
    auto* form = new QFormLayout;
    host_ = addEdit(this, form, "Servidor:", "edtservidor");
    port_ = addEdit(this, form, "Porta:", "edtporta");
    database_ = addEdit(this, form, "Banco de dados:", "edtbanco");
    user_ = addEdit(this, form, "Usuário:", "edtusuario");
    password_ = addEdit(this, form, "Senha:", "edtsenha");
    port_->setText("5432");
    password_->setEchoMode(QLineEdit::Password);
    layout->addLayout(form);
    ok_ = addButtons(this, layout, &cancel_);
    local_->installEventFilter(this);
    server_->installEventFilter(this);
    connect(local_, &QRadioButton::toggled, this, &FirstStartConnectionDialog::modeChanged);
    connect(ok_, &QPushButton::clicked, this, &FirstStartConnectionDialog::confirm);
    armButtonKeys(
        this, [this] { reject(); }, [this] { reject(); });
    modeChanged();
    local_->setFocus();
}

void FirstStartConnectionDialog::modeChanged() {
    for (QLineEdit* edit : {host_, port_, database_, user_, password_})
        edit->setEnabled(server_->isChecked());
}

bool FirstStartConnectionDialog::eventFilter(QObject* watched, QEvent* event) {
    return routeKey(this, watched, event) || QDialog::eventFilter(watched, event);
}

void FirstStartConnectionDialog::confirm() {
    if (server_->isChecked()) {
        for (QLineEdit* edit : {host_, database_, user_})
            if (edit->text().trimmed().isEmpty()) {
                mostraalerta("Preencha o servidor, o banco de dados e o usuário.", 0, this);
                edit->setFocus();
                return;
            }
        bool ok = false;
        const int port = port_->text().trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535) {
            mostraalerta("A porta é um número de 1 a 65535.", 0, this);
            port_->setFocus();
            return;
        }
    }
    accept();
}

FirstStartConnection FirstStartConnectionDialog::answers() const {
    FirstStartConnection c;
    c.local = local_->isChecked();
    if (!c.local) {
        c.host = host_->text().trimmed();
        c.port = port_->text().trimmed();
        c.database = database_->text().trimmed();
        c.user = user_->text().trimmed();
        c.password = password_->text();
    }
    return c;
}

FirstStartSupervisorDialog::FirstStartSupervisorDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Tarvolin - Supervisor");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Escolha o nome e a senha do supervisor, que pode tudo no sistema.", this));
    auto* form = new QFormLayout;
    login_ = addEdit(this, form, "Nome:", "edtuser");
    password_ = addEdit(this, form, "Senha:", "edtsenha");
    again_ = addEdit(this, form, "Repita a senha:", "edtsenha2");
    for (QLineEdit* edit : {login_, password_, again_})
        forceCase(edit, LetterCase::Upper);
    password_->setEchoMode(QLineEdit::Password);
    again_->setEchoMode(QLineEdit::Password);
    layout->addLayout(form);
    ok_ = addButtons(this, layout, &cancel_);
    connect(ok_, &QPushButton::clicked, this, &FirstStartSupervisorDialog::confirm);
    armButtonKeys(
        this, [this] { reject(); }, [this] { reject(); });
    login_->setFocus();
}

bool FirstStartSupervisorDialog::eventFilter(QObject* watched, QEvent* event) {
    return routeKey(this, watched, event) || QDialog::eventFilter(watched, event);
}

void FirstStartSupervisorDialog::confirm() {
    if (login().isEmpty() || password().isEmpty()) {
        mostraalerta("Digite o nome e a senha do supervisor.", 0, this);
        (login().isEmpty() ? login_ : password_)->setFocus();
        return;
    }
    if (password() != again_->text()) {
        mostraalerta("As duas senhas não são iguais. Digite-as de novo.", 0, this);
        password_->clear();
        again_->clear();
        password_->setFocus();
        return;
    }
    accept();
}

QString FirstStartSupervisorDialog::login() const {
    return login_->text().trimmed();
}

QString FirstStartSupervisorDialog::password() const {
    return password_->text();
}

bool FirstStart::run() {
    if (!mostraalerta(QString("A pasta de trabalho %1 ainda não existe. Criar agora?")
                          .arg(QDir::toNativeSeparators(workDir_)),
                      1))
        return false;
    // Made beside its place and moved there when ready; what a stopped start left is ours to drop.
    const QString staging = workDir_ + ".nova";
    QDir(staging).removeRecursively();
    // Only its owner reads the directory, where the settings may keep the server's password.
    if (!QDir().mkpath(staging) ||
        !QFile::setPermissions(staging,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        mostraalerta(QString("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(staging)), 0);
        return false;
    }
    bool made = false, onServer = false;
    while (!made) {
        FirstStartConnectionDialog dialog(janelaprincipal());
        if (dialog.exec() != QDialog::Accepted)
            break;
        onServer = !dialog.answers().local;
        made = makeDatabase(staging, dialog.answers());
    }
    if (made && !addSupervisor(staging)) {
        // The new database on the server goes too, so that the next first start can make it again.
        if (onServer)
            if (const QString fault = tool_.run({"discard", staging}); !fault.isEmpty())
                mostraalerta("Não foi possível apagar o banco de dados criado: " + fault, 0);
        made = false;
    }
    if (!made) {
        QDir(staging).removeRecursively();
        return false;
    }
    // A shop's own directory is offered a backup on closing; the folder is chosen at the first one.
    BackupSettings backups;
    backups.offer = true;
    backups.write(staging);
    if (!QDir().rename(staging, workDir_)) {
        mostraalerta(QString("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(workDir_)),
                     0);
        return false;
    }
    return true;
}

bool FirstStart::makeDatabase(const QString& staging, const FirstStartConnection& c) {
    QStringList settings{"settings", staging, "--force"};
    if (c.local)
        settings << "--local" << QDir(staging).filePath("dados");
    else
        settings << "--server" << c.host << "--port" << c.port << "--user" << c.user << "--database"
                 << c.database;
    QString fault = tool_.run(settings, c.password);
    if (fault.isEmpty()) {
        QFile::setPermissions(QDir(staging).filePath("dblocal.db"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // A local database in the new directory is ours to replace; one on a server never is.
        QStringList create{"create", staging, "--lists"};
        if (c.local)
            create << "--force";
        fault = tool_.run(create);
    }
    if (fault.isEmpty())
        return true;
    mostraalerta("Não foi possível criar o banco de dados: " + fault, 0);
    return false;
}

bool FirstStart::addSupervisor(const QString& staging) {
    for (;;) {
        FirstStartSupervisorDialog dialog(janelaprincipal());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const QString fault = tool_.run({"user", staging, "--code", "1", "--name", dialog.login(), "--login",
                                         dialog.login(), "--access", "180,181"},
                                        QString(), dialog.password());
        if (fault.isEmpty())
            return true;
        mostraalerta("Não foi possível criar o supervisor: " + fault, 0);
    }
}

} // namespace tv
