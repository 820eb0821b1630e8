#include "access/tarvolinapp.h"

#include "access/ualerta.h"
#include "app/udm.h"
#include "platform/dberror.h"
#include "platform/gridmodel.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/gridbinding.h"
#include "util/ufuncoes.h"

#include <QMessageBox>
#include <QScopeGuard>
#include <exception>

namespace {

bool avisando = false; // a notice of avisafalha is open

} // namespace

TarvolinApplication::TarvolinApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The application's title. No display name is set: the platform would append one that was set
    // to every window title ("Tarvolin v.1.0.0.66 — Tarvolin"), and each window sets its whole
    // caption itself.
    setApplicationName("Tarvolin");
}

bool TarvolinApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        mostraexcecao();
        return true;
    }
}

namespace {
bool loopRunning = false;
}

int TarvolinApplication::exec() {
    loopRunning = true;
    const int status = QApplication::exec();
    loopRunning = false;
    return status;
}

bool TarvolinApplication::running() {
    return loopRunning;
}

QString textodoerro() {
    try {
        throw;
    } catch (const tv::Error& e) {
        return e.text();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

void mostraerro(const QString& texto) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tarvolin"), texto, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName("caixaerro");
    box.exec();
}

void mostraexcecao() {
    try {
        throw;
    } catch (const tv::DbError& e) {
        // Only a connection that was there and went away: a server that cannot be reached at
        // start-up shows its error like any other.
        // A command that says what it failed to do is not prefixed by the general sentence.
        if (e.fault() == tv::DbFault::ConnectionLost && dm && dm->dbdados.connectionLost())
            avisafalha(e.text().contains(tv::faultText(e.fault()))
                           ? QString()
                           : QStringLiteral("A operação não foi concluída."),
                       e);
        else
            mostraerro(e.text());
    } catch (...) {
        mostraerro(textodoerro());
    }
}

void avisafalha(const QString& oque, const tv::DbError& erro, QWidget* janela) {
    if (avisando)
        return;
    avisando = true;
    const auto fechou = qScopeGuard([] { avisando = false; });
    tv::beep();
    mostraalerta(tv::failureText(oque, erro), 0, janela);
}

void ligalista(tv::DataGrid* grade, tv::GridModel* modelo) {
    tv::bindGrid(grade, modelo);
    QObject::connect(modelo, &tv::GridModel::readFailed, grade, [grade](const tv::DbError& e) {
        avisafalha(QStringLiteral("A lista não pôde ser lida."), e, grade->window());
    });
}

bool executa(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (...) {
        mostraexcecao();
        return false;
    }
}

bool executaInicio(const std::function<void()>& passo, const QString& lugar) {
    try {
        passo();
        return true;
    } catch (...) {
        QString texto = textodoerro();
        if (!lugar.isEmpty()) {
            try {
                throw;
            } catch (const tv::DbError& e) {
                texto = tv::failureText(lugar, e);
            } catch (...) {
                texto = lugar + "\n" + texto;
            }
        }
        for (QWidget* janela : QApplication::topLevelWidgets())
            janela->hide();
        tv::beep();
        mostraalerta(texto, 0);
        // Only a running loop can be ended: outside it, exit() would end the next one to start.
        if (TarvolinApplication::running())
            QCoreApplication::exit(kInicioFalhou);
        return false;
    }
}
