#include "schema/tables.h"

#include "platform/dberror.h"
#include "schema/chequeidentity.h"

namespace tv::schema {

namespace {

FieldDef text(const char* name, int size) {
    return {name, FieldType::String, size};
}
FieldDef fixedText(const char* name, int size) {
    return {name, FieldType::FixedString, size};
}
FieldDef integer(const char* name) {
    return {name, FieldType::Integer, 0};
}
FieldDef autoInc(const char* name) {
    return {name, FieldType::AutoInc, 0};
}
FieldDef floating(const char* name) {
    return {name, FieldType::Float, 0};
}
FieldDef date(const char* name) {
    return {name, FieldType::Date, 0};
}
FieldDef boolean(const char* name) {
    return {name, FieldType::Boolean, 0};
}
FieldDef memo(const char* name) {
    return {name, FieldType::Memo, 0};
}
FieldDef picture(const char* name) {
    return {name, FieldType::Blob, 0};
}

// Each selectable index orders by one field of the same name.
QList<IndexDef> singleColumnIndexes(const QStringList& names) {
    QList<IndexDef> indexes;
    for (const QString& n : names)
        indexes.append({n, {n}});
    return indexes;
}

// The orders of the cheque list (F6 to F9) carry what its default filter, the holder's name and
// its total read, so that listing, filtering and adding up read the index alone; the lookups by
// document and the responsible client's cheques (the counter's warning) keep plain indexes, and the
// agenda adds up the open cheques by due date from its index alone: the amount, and the issue date
// and city that the deadline marks need.
QList<IndexDef> chequeIndexes() {
    const QStringList listed{"data", "vencimento", "nome", "valor"};
    QList<IndexDef> indexes;
    for (const char* order : {"vencimento", "data", "nome", "documento"}) {
        QStringList covering = listed;
        covering.removeAll(order);
        indexes.append({order, {order}, covering});
    }
    indexes += singleColumnIndexes({"cnpj", "ie", "codigo"});
    indexes.append({"agenda", {"status", "vencimento"}, {"valor", "data", "cidade"}});
    return indexes;
}

// A cheque stored twice is refused by its bank data and by its CMC-7 line (schema/chequeidentity,
// version 4).
QList<UniqueIndexDef> chequeUniqueIndexes() {
    return {{chequeIdentityIndex(), chequeIdentityExpressions(), chequeIdentifiedCondition()},
            {chequeLineIndex(), {"cmc7"}, "cmc7 <> ''"}};
}

TableDef cheque() {
    // The responsible client's name is a lookup through the client table, never a stored column.
    // fone, agencia and descricao are wider than the first schema made them (schema/upgrade.cpp).
    return {"cheque",
            {text("cnpj", 20),      text("ie", 20),        text("nome", 60),       text("endereco", 60),
             text("bairro", 30),    text("cidade", 30),    integer("codigo"),      date("data"),
             text("descricao", 65), text("documento", 13), floating("valor"),      date("vencimento"),
             text("banco", 20),     floating("movimento"), text("fone", 40),       boolean("bom"),
             picture("foto1"),      picture("foto2"),      text("conta", 10),      text("agencia", 10),
             integer("numero"),     text("cmc7", 70),      integer("codigobanco"), integer("cupom"),
             text("status", 1)},
            "rid",
            true,
            chequeIndexes(),
            chequeUniqueIndexes()};
}

TableDef cliente() {
    return {"cliente",
            {autoInc("codigo"),
             text("id", 13),
             text("nome", 40),
             text("endereco", 50),
             text("numero", 10),
             text("complemento", 10),
             text("bairro", 30),
             text("cep", 9),
             text("idcidade", 10),
             text("cidade", 30),
             text("uf", 2),
             text("fone", 50),
             text("email", 40),
             text("contato", 40),
             text("pagina", 80),
             text("cnpj", 20),
             text("ie", 20),
             text("im", 20),
             date("dtnascim"),
             text("pai", 60),
             text("mae", 60),
             text("referencia", 60),
             text("fantasia", 60),
             memo("obs"),
             text("profissao", 40),
             text("conjuge", 40),
             text("naturalidade", 40),
             floating("limite"),
             boolean("limitar"),
             date("datacadastro"),
             picture("foto"),
             boolean("cliente"),
             boolean("fornecedor"),
             boolean("bloqueio"),
             boolean("alerta"),
             text("email_nfe", 60),
             boolean("marca"),
             fixedText("placa", 10),
             fixedText("uf_placa", 2),
             fixedText("rntc", 20),
             integer("servico_codigo"),
             boolean("servico_cobrar_taxa"),
             fixedText("email_financeiro", 100),
             text("uf_conselho_profissional", 2),
             text("orgao_espeditor_rg", 10),
             text("uf_orgao_espeditor_rg", 2)},
            "codigo",
            false,
            singleColumnIndexes({"cnpj", "ie", "nome"}),
            {},
            // the fields the client search looks for words in
            {"nome", "fantasia", "cidade", "bairro", "contato", "referencia", "endereco"}};
}

TableDef banco() {
    return {"banco",
            {integer("codigo"), text("banco", 44), text("pagina", 42)},
            "codigo",
            false,
            singleColumnIndexes({"banco"})};
}

TableDef cidades() {
    return {"cidades",
            {text("id", 7), text("codigouf", 2), text("uf", 2), integer("codigo"), text("cidade", 32)},
            "rid",
            true,
            singleColumnIndexes({"cidade", "id"})};
}

TableDef sistema() {
    return {"sistema",
            {integer("codigo"),  text("fantasia", 60), text("razao", 100),    text("cnpj", 20),
             text("ie", 20),     text("im", 20),       text("endereco", 60),  text("bairro", 30),
             text("cidade", 30), text("uf", 2),        text("cep", 9),        text("telefone", 60),
             text("email", 60),  text("pagina", 60),   picture("logo"),       floating("juro"),
             floating("mora"),   floating("multa"),    integer("tolerancia"), integer("movimento"),
             integer("ramo"),    integer("segmento"),  integer("atividade"),  integer("contacaixa"),
             date("data"),       date("alterado"),     memo("obsos"),         integer("nf"),
             floating("issqn")},
            "rid",
            true,
            {}};
}

TableDef funcion() {
    return {"funcion",
            {integer("codigo"), text("nome", 60), text("codenome", 30), text("senha", 30)},
            "codigo",
            false,
            {}};
}

TableDef acessos() {
    return {"acessos", {integer("codigo"), integer("acesso")}, "rid", true, {}};
}

TableDef path() {
    return {"path",
            {integer("empresa"), text("descricao", 60), text("dados", 200), boolean("local"),
             text("portaimpressoramatricial", 200), text("portaimpressorabarras", 200), boolean("preview"),
             text("ipserver", 30), text("hostserver", 30), text("banco", 30), text("portabanco", 10),
             text("user", 30), text("pw", 30), text("id", 20), text("idpdv1", 15), text("idpdv2", 15),
             text("idpdv3", 15), text("php_pasta", 50)},
            "rid",
            true,
            {}};
}

// What happened to a cheque after the counter, one row per event, tied to the cheque by its
// movement number; the key gives the order in which they were written. The history reads a
// cheque's events by movement number.
TableDef ocorrencia() {
    return {"ocorrencia",
            {autoInc("codigo"), floating("movimento"), date("data"), text("hora", 8), integer("quem"),
             text("tipo", 1), integer("alinea"), text("destino", 60), text("destinocnpj", 20),
             integer("lote"), text("situacao", 20), text("obs", 100)},
            "codigo",
            false,
            {{"movimento", {"movimento", "data"}}, {"lote", {"lote"}}}};
}

// The Central Bank's reasons for returning a cheque (data/alineas.csv), and whether a cheque
// returned for one may be presented again.
TableDef alinea() {
    return {
        "alinea", {integer("codigo"), text("descricao", 250), boolean("reapresenta")}, "codigo", false, {}};
}

// The version of the main database's schema, in its only row (schema/upgrade.h).
TableDef esquema() {
    return {"esquema", {integer("versao")}, "rid", true, {}};
}

TableDef configs() {
    return {"configs", {text("programa", 20), boolean("senha")}, "rid", true, {}};
}

} // namespace

const FieldDef* TableDef::field(const QString& fieldName) const {
    for (const FieldDef& f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const IndexDef* TableDef::index(const QString& indexName) const {
    for (const IndexDef& i : indexes)
        if (i.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

QStringList TableDef::fieldNames() const {
    QStringList names;
    for (const FieldDef& f : fields)
        names << f.name;
    return names;
}

QString sqlIndexName(const TableDef& table, const IndexDef& index) {
    return table.name + "_" + index.name;
}

QString sqlIndexName(const TableDef& table, const UniqueIndexDef& index) {
    return table.name + "_" + index.name;
}

const QList<TableDef>& mainTables() {
    static const QList<TableDef> tables{cheque(),  cliente(), banco(),   cidades(),    sistema(),
                                        funcion(), acessos(), esquema(), ocorrencia(), alinea()};
    return tables;
}

const QList<TableDef>& settingsTables() {
    static const QList<TableDef> tables{path(), configs()};
    return tables;
}

const TableDef& table(const QString& name) {
    for (const auto* list : {&mainTables(), &settingsTables()})
        for (const TableDef& t : *list)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return t;
    throw DbError(QString("A tabela \"%1\" não existe").arg(name));
}

} // namespace tv::schema
