#include "app/documentos.h"

#include "app/udm.h"
#include "platform/datasource.h"
#include "platform/dberror.h"
#include "util/rede.h"
#include "util/ufuncoes.h"
#include "util/windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <optional>

namespace {

// A name part that stays inside the folder it is joined to.
bool nomeSeguro(const QString& nome) {
    return !nome.isEmpty() && nome != QLatin1String(".") && nome != QLatin1String("..") &&
           !nome.contains(QLatin1Char('/')) && !nome.contains(QLatin1Char('\\'));
}

// A folder relative to the data area or the server's folder: no climbing out, no absolute path.
bool pastaSegura(const QString& pasta) {
    if (pasta.startsWith(QLatin1Char('/')) || pasta.contains(QLatin1Char('\\')))
        return false;
    const QStringList partes = pasta.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return !partes.isEmpty() && !partes.contains(QLatin1String(".."));
}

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

QString copiatemporaria(const QString& nome) {
    return QDir(dm->workingDir()).filePath(QStringLiteral("temp/") + nome);
}

OrigemDocumento origemdocumento(const QString& nome, const QString& pasta) {
    OrigemDocumento origem;
    const QString so = QFileInfo(nome).fileName();
    if (!nomeSeguro(so) || !pastaSegura(pasta))
        return origem;
    origem.local = textobool(dm->tblpath->field("local").text());
    if (origem.local) {
        const QString dados = QDir(dm->workingDir()).absoluteFilePath(dm->tblpath->field("dados").text());
        origem.arquivo = QDir(dados).filePath(pasta + QLatin1Char('/') + so);
    } else {
        QString pastaServidor = dm->tblpath->field("php_pasta").text().trimmed();
        if (pastaServidor.isEmpty())
            pastaServidor = kPastaServidorPadrao;
        if (!pastaSegura(pastaServidor))
            return origem;
        origem.host = dm->tblpath->field("hostserver").text().trimmed();
        origem.caminho = QStringLiteral("/%1/%2/%3").arg(pastaServidor, pasta, so);
    }
    origem.valida = true;
    return origem;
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

bool trazdocumento(const QString& nome, const QString& pasta) {
    const QString so = QFileInfo(nome).fileName();
    if (!nomeSeguro(so) || !pastaSegura(pasta))
        return false;
    return trazdocumentode(origemdocumento(so, pasta), copiatemporaria(so));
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

BuscaDocumentos::BuscaDocumentos(QObject* parent) : QObject(parent) {
    pausa_.setSingleShot(true);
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
        origem = origemdocumento(nome, kPastaDocumentos);
    } catch (const std::exception&) {
        // The settings cannot be read now: the notes stand in, as for a missing document.
    }
    if (!origem.valida) {
        entrega(pedido, false, {});
        return;
    }
    const QString alvo = copiatemporaria(nome);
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

void Tdm::dtscliDataChange() {
    if (!pesquisa_cli) {
        documentos->cancela();
        return;
    }
    // Nothing of the client left behind stays beside this one while its document comes.
    if (memoDocumento)
        memoDocumento->clear();
    QString codigo, notas;
    try {
        if (tblcli->isOpen() && tblcli->recNo() > 0) {
            codigo = tblcli->field("codigo").text();
            notas = tblcli->field("obs").text();
            notas.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        }
    } catch (const tv::DbError&) {
        codigo.clear(); // the client cannot be read now (its list says why): nothing to fetch
    }
    if (codigo.isEmpty())
        documentos->cancela(); // no client, no document: the memo stays empty
    else
        documentos->pede(codigo, notas);
}

void Tdm::mostradocumento(const QString& texto) {
    if (pesquisa_cli && memoDocumento)
        memoDocumento->setPlainText(texto);
}
