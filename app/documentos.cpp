#include "app/documentos.h"

#include "app/rede.h"
#include "util/windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <optional>

namespace {

// A document of zero bytes counts as absent, as it does when it comes from the server.
bool copialocal(const QString& arquivo, const QString& alvo) {
    const QFileInfo origem(arquivo);
    if (!origem.isFile() || origem.size() == 0)
        return false;
    return QFile::copy(origem.filePath(), alvo);
}

// Half of a surrogate pair (a UTF-16 document cut between the halves, or written wrong) shows as
// U+FFFD, as any other character that cannot be read.
QString semMetadesDePar(QString texto) {
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            ++i;
        else if (texto[i].isSurrogate())
            texto[i] = QChar::ReplacementCharacter;
    }
    return texto;
}

} // namespace

QString nomedocumento(const QString& codigo) {
    return QStringLiteral("obscli_") + codigo + QStringLiteral(".txt");
}

bool trazdocumentode(const OrigemDocumento& origem, const QString& alvo,
                     const std::function<bool()>& desistiu) {
    // A copy left from before must never pass for this client's document.
    QFile::remove(alvo);
    if (!origem.valida || QFile::exists(alvo))
        return false;
    if (origem.local)
        return copialocal(origem.arquivo, alvo);
    const QString url =
        QStringLiteral("http://%1:%2%3").arg(ipdohost(origem.host)).arg(kPortaDocumentos).arg(origem.caminho);
    return baixadocumento(url, alvo, desistiu);
}

bool baixadocumento(const QString& url, const QString& alvo, const std::function<bool()>& desistiu) {
    return baixaarquivo(url, alvo, desistiu);
}

QString textodocumento(const QByteArray& bytes) {
    QString text;
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
        bom && *bom != QStringConverter::Latin1 && *bom != QStringConverter::System) {
        // Skips the mark; stateless, so that a document cut inside a character ends in U+FFFD
        // instead of losing its last bytes.
        QStringDecoder decoder(*bom, QStringConverter::Flag::Stateless);
        text = semMetadesDePar(decoder(bytes));
    } else {
        text = decodeWindows1252(bytes);
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// ---- the fetch for the client search window ----

BuscaDocumentos::BuscaDocumentos(Origem origem, Copia copia, QObject* parent)
    : QObject(parent), origem_(std::move(origem)), copia_(std::move(copia)) {
    pausa_.setSingleShot(true);
    // A coarse timer may fire up to 5 % early: the client must really have stayed current for the
    // whole pause before its document is fetched.
    pausa_.setTimerType(Qt::PreciseTimer);
    pausa_.setInterval(kPausaMs);
    connect(&pausa_, &QTimer::timeout, this, &BuscaDocumentos::lanca);
    trabalhador_.setMaxThreadCount(1);
}

BuscaDocumentos::~BuscaDocumentos() {
    cancela();
    trabalhador_.waitForDone();
}

void BuscaDocumentos::pede(const QString& codigo, const QString& notas) {
    ++vigente_; // a fetch under way, or waiting for the worker, is no longer wanted
    codigo_ = codigo;
    notas_ = notas;
    pausa_.start();
}

void BuscaDocumentos::cancela() {
    ++vigente_;
    pausa_.stop();
}

// The client stayed current for the pause: its document is fetched by the worker. Where it comes
// from is read here, from the settings; the worker touches nothing of the data module.
void BuscaDocumentos::lanca() {
    const quint64 pedido = vigente_.load();
    const QString nome = nomedocumento(codigo_);
    OrigemDocumento origem;
    try {
        origem = origem_(nome);
    } catch (const std::exception&) {
        // The settings cannot be read now: the notes stand in, as for a missing document.
    }
    if (!origem.valida) {
        entrega(pedido, false, {});
        return;
    }
    const QString alvo = copia_(nome);
    trabalhador_.start([this, pedido, origem, alvo] {
        const auto desistiu = [this, pedido] {
            return vigente_.load() != pedido;
        };
        if (desistiu())
            return; // overtaken while it waited for the worker
        bool trouxe = false;
        QByteArray bytes;
        if (trazdocumentode(origem, alvo, desistiu)) {
            QFile copia(alvo);
            trouxe = copia.open(QIODevice::ReadOnly);
            bytes = copia.readAll();
            copia.close();
            copia.remove(); // the copy has served
        }
        QMetaObject::invokeMethod(
            this, [this, pedido, trouxe, bytes] { entrega(pedido, trouxe, bytes); }, Qt::QueuedConnection);
    });
}

void BuscaDocumentos::entrega(quint64 pedido, bool trouxe, const QByteArray& bytes) {
    if (pedido != vigente_.load())
        return; // the user has moved on
    emit chegou(codigo_, trouxe ? textodocumento(bytes) : notas_);
}
