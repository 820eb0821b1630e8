#include "tools/demodata.h"

#include "platform/sqldialect.h"
#include "platform/transaction.h"
#include "schema/tables.h"
#include "tools/adminerror.h"
#include "tools/bulkinserter.h"
#include "tools/demopictures.h"
#include "tools/randompeople.h"
#include "tools/registerrows.h"

#include <QDir>
#include <QFile>

namespace tv::admin {

namespace {

constexpr quint32 demoSeed = 20240611;
constexpr int clientCount = 20;
constexpr int chequeCount = 40;
constexpr int longNameClient = 9;
constexpr int supplierClient = 12;
constexpr qint64 departedClient = 999; // a code the other software has removed since
constexpr int pictureEvery = 5;        // every fifth cheque with an amount carries its picture

const QString homeCityId = QStringLiteral("3170206"); // the shop's town

QList<City> citiesWithHomeFirst(Database& db) {
    QList<City> cities;
    for (const QVariantList& row : db.select("SELECT id, uf, cidade FROM cidades ORDER BY id"))
        cities.append({row.at(0).toString(), row.at(1).toString(), row.at(2).toString()});
    for (qsizetype i = 0; i < cities.size(); ++i)
        if (cities.at(i).id == homeCityId)
            cities.swapItemsAt(0, i);
    return cities;
}

QList<Bank> banksOf(Database& db) {
    QList<Bank> banks;
    for (const QVariantList& row : db.select("SELECT codigo, banco FROM banco ORDER BY codigo"))
        banks.append({row.at(0).toInt(), row.at(1).toString()});
    return banks;
}

} // namespace

const QList<UserAccount>& DemoData::users() {
    static const QList<UserAccount> list{{1, "SUPERVISOR", "SUPERVISOR", "123", {180, 181, 182}},
                                         {2, "OPERADOR DE CAIXA", "CAIXA", "123", {180}},
                                         {3, "VISITANTE", "VISITA", "123", {}}};
    return list;
}

DemoData::Summary DemoData::seed(const QString& dataDir) {
    Summary summary;
    Transaction t(db_);
    insertCompany();
    summary.clients = insertClients();
    summary.cheques = insertCheques();
    // Before the pictures, so that no cheque row carrying one is written twice.
    summary.situations = insertSituations();
    addChequePictures();
    t.commit();
    UserAccounts accounts(db_);
    for (const UserAccount& user : users())
        accounts.add(user, false);
    writeDocuments(dataDir);
    return summary;
}

void DemoData::insertCompany() {
    db_.exec(
        "UPDATE sistema SET fantasia = ?, razao = ?, cnpj = ?, ie = ?, endereco = ?, bairro = ?, cidade = ?, "
        "uf = ?, cep = ?, telefone = ?, email = ?, movimento = ?",
        {"FERRAGENS SAO JORGE", "FERRAGENS SAO JORGE COMERCIO DE MATERIAIS LTDA", "11.222.333/0001-81",
         "7012345670089", "AVENIDA JOAO NAVES DE AVILA, 1200", "SANTA MONICA", "UBERLANDIA", "MG",
         "38408-100", "(34) 3212-4455", "contato@ferragenssaojorge.com.br", 0});
}

int DemoData::insertClients() {
    RandomPeople people(demoSeed);
    ClientRowMaker maker(people, citiesWithHomeFirst(db_), today_);
    BulkInserter inserter(db_, schema::table("cliente"), ClientRow::columns());
    for (int code = 1; code <= clientCount; ++code) {
        ClientRow c = maker.make(code);
        c.bloqueio = code == blockedClient;
        c.alerta = code == alertClient;
        c.obs.clear();
        if (code == blockedClient)
            c.obs = "BLOQUEADO: DOIS CHEQUES DEVOLVIDOS SEM ACERTO.";
        if (code == alertClient)
            c.obs =
                "ATENCAO: CLIENTE COM CHEQUE DEVOLVIDO EM ABERTO.\r\nCONSULTAR O GERENTE ANTES DE ACEITAR.";
        if (code == longNameClient)
            c.nome = "JOSE CARLOS DE OLIVEIRA FERNANDES JUNIOR"; // the full 40 characters
        if (code == supplierClient) {
            c.fornecedor = true;
            c.cliente = false;
        }
        inserter.add(c.values());
    }
    inserter.flush();
    // Codes were given explicitly; the codes the database draws must continue after them.
    db_.sqlDialect().continueKeysAfterGiven(db_, "cliente", "codigo");
    return int(inserter.rowsWritten());
}

int DemoData::insertCheques() {
    RandomPeople people(demoSeed + 1);
    ChequeRowMaker maker(people, citiesWithHomeFirst(db_), banksOf(db_), today_);
    maker.setIssueDates(today_.addDays(-45), today_);
    QList<qint64> codes;
    for (int code = 1; code <= clientCount; ++code)
        codes << code;
    maker.setClientCodes(codes);
    const auto clients = db_.select("SELECT codigo, nome, cnpj, ie, endereco, bairro, cidade FROM cliente "
                                    "ORDER BY codigo");

    BulkInserter inserter(db_, schema::table("cheque"), ChequeRow::columns());
    for (int i = 0; i < chequeCount; ++i) {
        ChequeRow r = maker.make(0);
        if (i % 4 == 3)
            r.codigo = QVariant(); // a cheque nobody of the register answers for
        if (i == 33)
            r.codigo = departedClient;
        if (i == 5 || i == 17)
            r.valor = QVariant();
        if (i == 8 || i == 21 || i == 30)
            r.bom = false;
        if (i == 2 || i == 11) { // the client's own cheque
            const QVariantList& c = clients.at(i % clients.size());
            r.codigo = c.at(0);
            r.nome = c.at(1).toString();
            r.cnpj = c.at(2).toString();
            r.ie = c.at(3).toString();
            r.endereco = c.at(4).toString();
            r.bairro = c.at(5).toString();
            r.cidade = c.at(6).toString();
        }
        r.status = r.vencimento < today_.addDays(-3) ? "D" : "A";
        // A returned cheque still in the shop's hands is one the counter warns of: the demo keeps
        // those apart, with their history, on a holder nobody else is.
        if (r.status == "A" && !r.bom.isNull() && !r.bom.toBool())
            r.bom = QVariant();
        // Entered before the movement counter was kept: no number, and the counter starts at 0.
        QVariantList values = r.values();
        values[ChequeRow::columns().indexOf("movimento")] = QVariant();
        inserter.add(values);
    }
    inserter.flush();
    return int(inserter.rowsWritten());
}

// The cheque's life after the counter, as the events table stores it: the kind's letter, the
// return reason, the words of the situation it left. A few of the demo's cheques stand in each
// situation with the history that brought them there; returns in the shop's hands are kept apart
// on a holder of their own, whom no client answers for, so that only she is warned of.
int DemoData::insertSituations() {
    struct Event {
        const char* tipo;
        int alinea;
        const char* situacao;
    };
    struct Situation {
        const char* status;
        QVariant bom;
        QList<Event> events;
    };
    const Event deposit{"D", 0, "Depositado"};
    const QList<Situation> atTheBank{
        {"D", QVariant(), {deposit}},
        {"D", QVariant(), {deposit}},
        {"D", true, {deposit, {"C", 0, "Compensado"}}},
        {"D", false, {deposit, {"V", 11, "Devolvido 11"}, {"R", 0, "Reapresentado"}}},
        {"D", QVariant(), {{"P", 0, "Repassado"}}},
        {"D", true, {deposit, {"V", 21, "Devolvido 21"}, {"G", 0, "Resgatado"}}},
        {"D",
         false,
         {deposit,
          {"V", 11, "Devolvido 11"},
          {"R", 0, "Reapresentado"},
          {"V", 12, "Devolvido 12"},
          {"B", 0, "Baixado"}}},
    };
    const Situation returned{"A", false, {deposit, {"V", 11, "Devolvido 11"}}};

    QList<QPair<qint64, Situation>> cheques;
    const auto deposited =
        db_.select("SELECT rid FROM cheque WHERE status = 'D' AND valor IS NOT NULL ORDER BY rid");
    for (qsizetype i = 0; i < atTheBank.size() && i < deposited.size(); ++i)
        cheques.append({deposited.at(i).at(0).toLongLong(), atTheBank.at(i)});
    const QVariant open =
        db_.selectValue("SELECT MAX(rid) FROM cheque WHERE status = 'A' AND codigo IS NULL AND "
                        "valor IS NOT NULL");
    if (!open.isNull()) {
        cheques.append({open.toLongLong(), returned});
        db_.exec("UPDATE cheque SET cnpj = ?, ie = NULL WHERE rid = ?", {"731.849.260-87", open});
    }

    const QString conta = QStringLiteral("BANCO DO BRASIL AG 1234-5 CC 67890-1");
    const QVariantList supplier =
        db_.select("SELECT nome, cnpj FROM cliente WHERE codigo = ?", {supplierClient}).value(0);
    // Numbered below the counter's range, as the business's other software numbered them: the
    // cheques the program numbers, from 1 up, never meet them.
    double movimento = 0;
    for (const auto& [rid, situation] : cheques) {
        --movimento;
        db_.exec("UPDATE cheque SET movimento = ?, status = ?, bom = ? WHERE rid = ?",
                 {movimento, situation.status,
                  situation.bom.isNull() ? QVariant() : db_.toStorage(situation.bom, FieldType::Boolean),
                  rid});
        // One event a few days after the other, the last of them two days ago.
        QDate day = today_.addDays(-2 - 3 * int(situation.events.size() - 1));
        for (const Event& e : situation.events) {
            const QString tipo = QString::fromLatin1(e.tipo);
            const bool deposited = tipo == "D" || tipo == "R";
            const bool handed = tipo == "P";
            db_.exec("INSERT INTO ocorrencia (movimento, data, hora, quem, tipo, alinea, destino, "
                     "destinocnpj, lote, "
                     "situacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {movimento, db_.toStorage(day, FieldType::Date), "10:00:00", 1, tipo,
                      e.alinea > 0 ? QVariant(e.alinea) : QVariant(),
                      deposited ? QVariant(conta)
                      : handed  ? supplier.value(0)
                                : QVariant(),
                      handed ? supplier.value(1) : QVariant(), tipo == "D" ? QVariant(1) : QVariant(),
                      QString::fromUtf8(e.situacao)});
            day = day.addDays(3);
        }
    }
    return int(cheques.size());
}

// The pictures are drawn from each cheque's own data, so the sheet shows the cheque it lists.
void DemoData::addChequePictures() {
    const QString shop = db_.selectValue("SELECT fantasia FROM sistema").toString();
    const auto cheques =
        db_.select("SELECT rid, banco, codigobanco, agencia, conta, documento, valor, cidade, data, "
                   "nome, cnpj FROM cheque ORDER BY rid");
    for (qsizetype i = 0; i < cheques.size(); i += pictureEvery) {
        const QVariantList& c = cheques.at(i);
        if (c.at(6).isNull())
            continue;
        ChequeFace face;
        face.bank = c.at(1).toString();
        face.bankCode = c.at(2).toInt();
        face.agency = c.at(3).toString();
        face.account = c.at(4).toString();
        face.number = c.at(5).toString();
        face.cents = qRound64(c.at(6).toDouble() * 100);
        face.payee = shop;
        face.city = c.at(7).toString();
        face.date = db_.fromStorage(c.at(8), FieldType::Date).toDate();
        face.holder = c.at(9).toString();
        face.holderDocument = c.at(10).toString();
        db_.exec("UPDATE cheque SET foto1 = ? WHERE rid = ?",
                 {db_.toStorage(pictureBytes(chequePicture(face)), FieldType::Blob), c.at(0)});
    }
}

void DemoData::writeLogo(const QString& workDir) {
    const QString path = QDir(workDir).absoluteFilePath("logo.bmp");
    if (!shopLogo().save(path, "BMP"))
        throw AdminError("cannot write " + path);
}

// The other software keeps a text document per client under "dados/documentos" of the data area.
void DemoData::writeDocuments(const QString& dataDir) {
    const QString folder = QDir(dataDir).absoluteFilePath("dados/documentos");
    if (!QDir().mkpath(folder))
        throw AdminError("cannot create " + folder);
    const QList<QPair<int, QString>> documents{
        {1, "Cliente desde 2015.\r\nPrefere pagar com cheque pré-datado para 30 dias.\r\n"},
        {alertClient, "Cheque nº 000815 devolvido (motivo 11).\r\nAcerto combinado para o dia 10.\r\n"}};
    for (const auto& [code, text] : documents) {
        QFile file(QDir(folder).absoluteFilePath(QString("obscli_%1.txt").arg(code)));
        // The byte-order mark tells the reader that the text is UTF-8.
        if (!file.open(QIODevice::WriteOnly) || file.write("\xEF\xBB\xBF" + text.toUtf8()) < 0)
            throw AdminError("cannot write " + file.fileName());
    }
}

} // namespace tv::admin
