#include "app/udm.h"

#include "platform/datasource.h"
#include "platform/dberror.h"
#include "platform/filesystem.h"
#include "schema/chequeidentity.h"
#include "schema/tables.h"
#include "schema/upgrade.h"
#include "util/ufuncoes.h"

#include <QDir>
#include <QFileInfo>

Tdm* dm = nullptr;

namespace {

// Declares a table's stored fields in table order, as the schema lists them.
void declareFields(tv::Table& table, const QString& afterField = QString(),
                   const std::function<void(tv::Table&)>& insertAfter = {}) {
    for (const tv::schema::FieldDef& f : tv::schema::table(table.tableName()).fields) {
        table.addField(f.name, f.type, f.size);
        if (insertAfter && f.name == afterField)
            insertAfter(table);
    }
}

void declareQueryFields(tv::Query& query, const QString& tableName) {
    for (const tv::schema::FieldDef& f : tv::schema::table(tableName).fields)
        query.declareField(f.name, f.type);
}

// An amount as the lists show it: rounded to cents, right-aligned in 14 characters; no value
// reads as zero.
QString moneyText(const QVariant& v) {
    return formatavalor(v.isNull() ? 0.0 : v.toDouble());
}

// A port or other whole number typed in the settings; anything else is a conversion error.
int wholeNumber(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw tv::ConversionError(QString("'%1' não é um número inteiro válido").arg(text));
    return n;
}

// Runs a step of the start. An error it raises is raised again led by what the step is, so that
// the message of a failed start says what is missing and where.
void passoDoInicio(const QString& passo, const std::function<void()>& work) {
    try {
        work();
    } catch (const tv::DbError& e) {
        throw tv::DbError(tv::failureText(passo, e), e.fault());
    } catch (const tv::ConversionError& e) {
        throw tv::ConversionError(passo + "\n" + e.text());
    }
}

// SQLite's locks and its shared-memory journal do not hold on a network share: two workstations
// would corrupt the file. The local mode refuses a data folder there.
void recusaPastaDeRede(const QString& pasta) {
    const QString rede = tv::networkFileSystemName(tv::fileSystemOf(pasta));
    if (rede.isEmpty())
        return;
    throw tv::DbError(
        QString(
            "A pasta de dados %1 está num compartilhamento de rede (%2). No modo local o banco de dados é um "
            "arquivo que, numa pasta de rede, se corrompe quando mais de uma estação grava nele. Para "
            "usar os dados de outra máquina, use o modo servidor: nas configurações desta estação, "
            "desmarque \"local\" e informe o servidor do banco de dados.")
            .arg(pasta, rede));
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

} // namespace

Tdm::Tdm(QObject* parent) : QObject(parent), workingDir_(QDir::currentPath()) {
    tblpath = std::make_unique<tv::Table>(dblocal, "path");
    declareFields(*tblpath);
    tblconfigsenhas = std::make_unique<tv::Table>(dblocal, "configs");
    declareFields(*tblconfigsenhas);

    tblcli = std::make_unique<tv::Table>(dbdados, "cliente");
    declareFields(*tblcli);
    tblbancos = std::make_unique<tv::Table>(dbdados, "banco");
    declareFields(*tblbancos);
    tblcidades = std::make_unique<tv::Table>(dbdados, "cidades");
    declareFields(*tblcidades);

    // The responsible client's name, read from the client register by the code, whatever tblcli shows.
    tblcheque = std::make_unique<tv::Table>(dbdados, "cheque");
    declareFields(*tblcheque, "movimento", [this](tv::Table& t) {
        t.addLookupField("nomecli", 20, "codigo", *tblcli, "CODIGO", "NOME");
    });
    tblcheque->field("valor").setTextHandler(moneyText);
    tblcheque->field("bom").setTextHandler([](const QVariant& v) {
        return v.isNull() || v.toBool() ? QStringLiteral("OK") : QStringLiteral("DEVOLVIDO");
    });
    tblcheque->setSumField("valor");

    qrpath.setSql("select * from path");
    declareQueryFields(qrpath, "path");
    qrsistema.setSql("select * from sistema");
    declareQueryFields(qrsistema, "sistema");
    qrsoma.setSql("select sum(valor) total from cheque");
    qrsoma.declareField("total", tv::FieldType::Float);
    qrsoma.setTextHandler("total", moneyText);

    dtscheque = std::make_unique<tv::DataSource>(*tblcheque);
    dtscli = std::make_unique<tv::DataSource>(*tblcli);
    documentos = std::make_unique<BuscaDocumentos>(
        [](const QString& nome) { return origemdocumento(nome, kPastaDocumentos); }, copiatemporaria);
    connect(documentos.get(), &BuscaDocumentos::chegou, this, [this](const QString&, const QString& texto) {
        if (pesquisa_cli)
            emit documentocliente(texto);
    });
    connect(dtscli.get(), &tv::DataSource::dataChange, this, &Tdm::dtscliDataChange);
    dtsbancos = std::make_unique<tv::DataSource>(*tblbancos);
    dtscidades = std::make_unique<tv::DataSource>(*tblcidades);
    dtspath = std::make_unique<tv::DataSource>(*tblpath);
}

Tdm::~Tdm() {
    if (dm == this)
        dm = nullptr;
}

QString Tdm::lugarDosDados() const {
    return QString("configurações em %1, banco de dados em %2").arg(dblocal.location(), dbdados.location());
}

void Tdm::DataModuleCreate() {
    const QString privateDir = QDir(workingDir_).absoluteFilePath("temp");
    QDir().mkpath(privateDir); // a failure shows later, where the directory is used

    dblocal.directory = workingDir_;
    const QString settingsFile = dblocal.filePath();
    passoDoInicio(QString("Não foi possível ler as configurações desta estação em %1.").arg(settingsFile),
                  [&] {
                      slocal.privateDir = privateDir;
                      slocal.open();
                      dblocal.open();
                      tblpath->open();
                  });
    if (tblpath->isEmpty())
        throw tv::DbError(QString("As configurações desta estação estão vazias: a tabela \"path\" de %1 não "
                                  "tem registro.")
                              .arg(settingsFile));

    sessao.privateDir = privateDir;
    if (textobool(tblpath->field("local").text())) {
        sessao.type = tv::SessionType::Local;
        sessao.open();
        dbdados.directory = QDir(workingDir_).absoluteFilePath(tblpath->field("dados").text());
        recusaPastaDeRede(dbdados.directory);
        passoDoInicio(QString("Não foi possível abrir o banco de dados da pasta %1.").arg(dbdados.directory),
                      [&] {
                          dbdados.open();
                          dbdados.requireWritable();
                      });
    } else {
        sessao.type = tv::SessionType::Remote;
        sessao.remoteAddress = tblpath->field("ipserver").text();
        sessao.remoteHost = tblpath->field("hostserver").text();
        passoDoInicio(QString("A porta do servidor nas configurações desta estação (%1) não é um número.")
                          .arg(settingsFile),
                      [&] { sessao.remotePort = wholeNumber(tblpath->field("portabanco").text()); });
        sessao.remoteUser = tblpath->field("user").text();
        sessao.remotePassword = tblpath->field("pw").text();
        dbdados.remoteDatabase = tblpath->field("banco").text();
        passoDoInicio(QString("Não foi possível abrir o banco de dados \"%1\" no servidor %2:%3.")
                          .arg(dbdados.remoteDatabase, sessao.serverHost())
                          .arg(sessao.remotePort),
                      [&] {
                          sessao.open();
                          dbdados.open();
                          dbdados.requireWritable();
                      });
    }
    // A database made by an older version of the program gets the newer schema before anything
    // reads it.
    passoDoInicio(QString("Não foi possível atualizar o banco de dados %1.").arg(dbdados.location()), [&] {
        tv::schema::upgradeSchema(dbdados);
        // A server database upgraded by a user who could not add pg_trgm gets its word index
        // at the first start after the extension is there.
        tv::schema::makeWordIndexes(dbdados);
        // A database that held copies of a cheque gets its unique indexes at the
        // first start after they are resolved.
        chequesrepetidos = int(tv::schema::indexChequeIdentity(dbdados).size());
    });
}

void Tdm::dtscliDataChange() {
    if (!pesquisa_cli) {
        documentos->cancela();
        return;
    }
    // Nothing of the client left behind stays beside this one while its document comes.
    emit documentocliente(QString());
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

bool trazdocumento(const QString& nome, const QString& pasta) {
    const QString so = QFileInfo(nome).fileName();
    if (!nomeSeguro(so) || !pastaSegura(pasta))
        return false;
    return trazdocumentode(origemdocumento(so, pasta), copiatemporaria(so));
}
