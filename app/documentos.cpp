#include "app/documentos.h"

#include "app/udm.h"
#include "platform/datasource.h"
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

bool copialocal(const QString& nome, const QString& pasta, const QString& alvo) {
    const QString dados = QDir(dm->workingDir()).absoluteFilePath(dm->tblpath->field("dados").text());
    const QFileInfo origem(QDir(dados).filePath(pasta + QLatin1Char('/') + nome));
    // A document of zero bytes counts as absent, as it does when it comes from the server.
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

QString urldocumento(const QString& nome, const QString& pasta) {
    QString pastaServidor = dm->tblpath->field("php_pasta").text().trimmed();
    if (pastaServidor.isEmpty())
        pastaServidor = kPastaServidorPadrao;
    if (!pastaSegura(pastaServidor))
        return QString();
    return QStringLiteral("http://%1:%2/%3/%4/%5")
        .arg(ipdohost(dm->tblpath->field("hostserver").text().trimmed()))
        .arg(kPortaDocumentos)
        .arg(pastaServidor, pasta, nome);
}

} // namespace

QString nomedocumento(const QString& codigo) {
    return QStringLiteral("obscli_") + codigo + QStringLiteral(".txt");
}

QString copiatemporaria(const QString& nome) {
    return QDir(dm->workingDir()).filePath(QStringLiteral("temp/") + nome);
}

bool trazdocumento(const QString& nome, const QString& pasta) {
    const QString so = QFileInfo(nome).fileName();
    if (!nomeSeguro(so) || !pastaSegura(pasta))
        return false;
    const QString alvo = copiatemporaria(so);
    // A copy left from before must never pass for this client's document.
    QFile::remove(alvo);
    if (QFile::exists(alvo))
        return false;
    if (textobool(dm->tblpath->field("local").text()))
        return copialocal(so, pasta, alvo);
    const QString url = urldocumento(so, pasta);
    return !url.isEmpty() && baixadocumento(url, alvo);
}

bool baixadocumento(const QString& url, const QString& alvo) {
    return baixaarquivo(url, alvo);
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

void Tdm::dtscliDataChange() {
    if (!pesquisa_cli)
        return;
    const QString codigo = tblcli->field("codigo").text();
    const QString nome = nomedocumento(codigo);
    trazdocumento(nome, kPastaDocumentos); // what counts is whether the copy is there

    QString texto;
    QFile copia(copiatemporaria(QFileInfo(nome).fileName()));
    if (nomeSeguro(QFileInfo(nome).fileName()) && copia.open(QIODevice::ReadOnly)) {
        texto = textodocumento(copia.readAll());
        copia.close();
        copia.remove();
    } else {
        texto = tblcli->field("obs").text();
        texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    if (memoDocumento)
        memoDocumento->setPlainText(texto);
}
