#include "app/udm.h"

#include "app/documentos.h"
#include "platform/datasource.h"
#include "platform/dberror.h"
#include "schema/tables.h"
#include "schema/upgrade.h"
#include "util/ufuncoes.h"

#include <QDir>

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

    // The responsible client's name is looked up in tblcli as that table stands.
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
    documentos = std::make_unique<BuscaDocumentos>();
    connect(documentos.get(), &BuscaDocumentos::chegou, this,
            [this](const QString&, const QString& texto) { mostradocumento(texto); });
    connect(dtscli.get(), &tv::DataSource::dataChange, this, &Tdm::dtscliDataChange);
    dtsbancos = std::make_unique<tv::DataSource>(*tblbancos);
    dtscidades = std::make_unique<tv::DataSource>(*tblcidades);
    dtspath = std::make_unique<tv::DataSource>(*tblpath);
}

Tdm::~Tdm() {
    if (dm == this)
        dm = nullptr;
}

void Tdm::DataModuleCreate() {
    const QString privateDir = QDir(workingDir_).absoluteFilePath("temp");
    QDir().mkpath(privateDir); // a failure shows later, where the directory is used

    slocal.privateDir = privateDir;
    slocal.open();
    dblocal.directory = workingDir_;
    dblocal.open();
    tblpath->open();

    sessao.privateDir = privateDir;
    if (textobool(tblpath->field("local").text())) {
        sessao.type = tv::SessionType::Local;
        sessao.open();
        dbdados.directory = QDir(workingDir_).absoluteFilePath(tblpath->field("dados").text());
    } else {
        sessao.type = tv::SessionType::Remote;
        sessao.remoteAddress = tblpath->field("ipserver").text();
        sessao.remoteHost = tblpath->field("hostserver").text();
        sessao.remotePort = wholeNumber(tblpath->field("portabanco").text());
        sessao.remoteUser = tblpath->field("user").text();
        sessao.remotePassword = tblpath->field("pw").text();
        dbdados.remoteDatabase = tblpath->field("banco").text();
        sessao.open();
    }
    dbdados.open();
    // A database made by an older version of the program gets the newer schema before anything
    // reads it.
    tv::schema::upgradeSchema(dbdados);
}
