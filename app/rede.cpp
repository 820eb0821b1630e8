#include "app/rede.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <limits>
#include <stdexcept>

namespace {

// The caller's window is blocked while a request runs, so every request is bounded. A request
// that shows no progress for this long, connecting included, has lost its server (the document
// server is on the local network and answers at once when it is there)...
constexpr int kSemProgressoMs = 3000;
// ...and none holds the window longer than this in all, however slowly its bytes come.
constexpr int kTotalMs = 10000;
// A client's document is a short note; a body larger than this is not one.
constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
// How often a request asks whether its caller has given up on it.
constexpr int kDesistenciaMs = 20;

// The user agent that the document server has always seen from the business's programs.
const QByteArray kUserAgent = "Mozilla/4.0, Indy Library (Windows; en-US)";

bool statusSucesso(const QNetworkReply& resposta) {
    const QVariant status = resposta.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() >= 200 && status.toInt() < 300;
}

// The body as announced, when the announcement can be checked (a compressed body is counted by
// its unpacked size, which the header does not give).
bool corpoCompleto(const QNetworkReply& resposta, qint64 recebidos) {
    if (!resposta.rawHeader("Content-Encoding").isEmpty())
        return true;
    const QVariant anunciado = resposta.header(QNetworkRequest::ContentLengthHeader);
    return !anunciado.isValid() || anunciado.toLongLong() == recebidos;
}

} // namespace

bool baixaarquivo(const QString& url, const QString& alvo, const std::function<bool()>& desistiu) {
    QFile::remove(alvo);
    if (QFile::exists(alvo))
        return false;
    const QUrl endereco(url, QUrl::StrictMode);
    if (!endereco.isValid() || endereco.scheme() != QLatin1String("http") || endereco.host().isEmpty())
        return false;

    // The body goes to a temporary file beside the target and takes the target's name only once it
    // is complete, so a broken transfer never shows as a document.
    QSaveFile arquivo(alvo);
    if (!arquivo.open(QIODevice::WriteOnly))
        return false;

    QNetworkAccessManager rede;
    rede.setProxy(QNetworkProxy::NoProxy); // the server is on the local network
    rede.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest pedido(endereco);
    pedido.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    pedido.setTransferTimeout(kSemProgressoMs);
    pedido.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    pedido.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply* resposta = rede.get(pedido);

    qint64 recebidos = 0;
    bool gravou = true;
    const auto guarda = [&] {
        if (!resposta->isOpen())
            return; // aborted: nothing more to read
        const QByteArray parte = resposta->readAll();
        if (parte.isEmpty() || !gravou || !statusSucesso(*resposta))
            return; // the body of an error or redirect answer is not a document
        recebidos += parte.size();
        if (recebidos > kMaxBytes || arquivo.write(parte) != parte.size()) {
            gravou = false;
            resposta->abort();
        }
    };
    QObject::connect(resposta, &QNetworkReply::readyRead, resposta, guarda);

    QEventLoop laco;
    QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, resposta, &QNetworkReply::abort);
    limite.start(kTotalMs);
    QTimer desistencia;
    bool desistiuDele = false;
    if (desistiu) {
        QObject::connect(&desistencia, &QTimer::timeout, resposta, [&] {
            if (desistiu()) {
                desistiuDele = true;
                resposta->abort();
            }
        });
        desistencia.start(kDesistenciaMs);
    }
    if (!resposta->isFinished())
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    guarda(); // whatever arrived with the end of the answer

    const bool chegou = gravou && !desistiuDele && resposta->error() == QNetworkReply::NoError &&
                        statusSucesso(*resposta) && recebidos > 0 && corpoCompleto(*resposta, recebidos);
    if (!chegou) {
        arquivo.cancelWriting();
        return false;
    }
    return arquivo.commit();
}

qint32 tamanhoarquivo(const QString& nome) {
    QFile arquivo(nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error(QString("Não é possível abrir o arquivo \"%1\". %2")
                                     .arg(QDir::toNativeSeparators(nome), arquivo.errorString())
                                     .toStdString());
    return qint32(std::min<qint64>(arquivo.size(), std::numeric_limits<qint32>::max()));
}

QString ipdohost(const QString& host) {
    const QHostInfo info = QHostInfo::fromName(host.isEmpty() ? QHostInfo::localHostName() : host);
    for (const QHostAddress& endereco : info.addresses())
        if (endereco.protocol() == QAbstractSocket::IPv4Protocol)
            return endereco.toString();
    return QString();
}
