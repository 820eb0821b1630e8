#include "app/documentos.h"

#include "app/udm.h"
#include "platform/datasource.h"
#include "util/rede.h"
#include "util/ufuncoes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <array>
#include <optional>

namespace {

// Windows-1252 is Latin-1 except for 0x80..0x9F; the five unassigned codes read as their C1
// controls, as Windows' own conversion maps them.
QString decodeWindows1252(const QByteArray& bytes) {
    static constexpr std::array<char16_t, 32> k80a9F{
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar(b >= 0x80 && b <= 0x9F ? k80a9F[b - 0x80] : char16_t(b));
    }
    return text;
}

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
        QStringDecoder decoder(*bom); // skips the mark
        text = decoder(bytes);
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
