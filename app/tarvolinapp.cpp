#include "app/tarvolinapp.h"

#include "platform/dberror.h"
#include "util/ufuncoes.h"

#include <QMessageBox>
#include <exception>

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
        mostraerro(textodoerro());
        return true;
    }
}

QString textodoerro() {
    try {
        throw;
    } catch (const tv::DbError& e) {
        return e.text();
    } catch (const tv::ConversionError& e) {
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

bool executa(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (...) {
        mostraerro(textodoerro());
        return false;
    }
}
