/*
 * Validates a session's settings when it is opened and records the open state; a local session
 * opens without checks.
 */
#include "platform/session.h"

#include "platform/dberror.h"

namespace tv {

Session::Session(QString name) : name_(std::move(name)) {}

void Session::open() {
    if (type == SessionType::Remote) {
        if (serverHost().isEmpty())
            throw DbError(QString("Sessão %1: o endereço do servidor não foi informado").arg(name_));
        // A port must lie in 1..65535; the default 5432 passes.
        if (remotePort <= 0 || remotePort > 65535)
            throw DbError(QString("Sessão %1: porta do servidor inválida: %2").arg(name_).arg(remotePort));
    }
    open_ = true;
}

void Session::close() {
    open_ = false;
}

QString Session::serverHost() const {
    return remoteAddress.isEmpty() ? remoteHost : remoteAddress;
}

} // namespace tv
