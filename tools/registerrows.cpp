/*
 * Generates plausible client and cheque rows for the register tables and turns each into a list of
 * values in column order, ready for an insert. Every random choice comes from the shared
 * RandomPeople. ClientRowMaker builds one independent client per code. ChequeRowMaker keeps a pool
 * of holders across calls, so later cheques reuse earlier accounts and the cheque numbers those
 * accounts have already used. values() pairs with columns() position by position and turns empty
 * texts and invalid dates into null.
 */
#include "tools/registerrows.h"

#include "tools/documentnumbers.h"

#include <algorithm>
#include <cmath>

namespace tv::admin {

namespace {

// An empty text goes in as null rather than as an empty string, so optional fields the maker left
// unset read as null.
QVariant textOrNull(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}
// A default, invalid QDate becomes null, as with dtnascim for a company client.
QVariant dateOrNull(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

// A long name cut to its whole words that fit, as a person would abbreviate it.
QString wordsThatFit(const QString& text, qsizetype size) {
    if (text.size() <= size)
        return text;
    // Looking at size + 1 characters lets a space just past the limit count, so a word that ends
    // exactly at the limit is kept. For example, "AB CDE FGHIJ" with size 8 looks at "AB CDE FG",
    // finds the space at 6 and gives "AB CDE".
    const qsizetype space = text.left(size + 1).lastIndexOf(' ');
    // With no space after the first character, as with one long word, the text is cut hard at
    // size. trimmed() then drops any surrounding spaces.
    return (space > 0 ? text.left(space) : text.left(size)).trimmed();
}

// The banks that most cheques of a Brazilian shop are drawn on, by COMPE code.
const QList<int> commonBankCodes{1, 33, 104, 237, 341, 756, 748, 41, 422, 70};

// The banks of a fresh database before the bank list is imported.
const QList<Bank> fallbackBanks{{1, "BANCO DO BRASIL S.A."}, {33, "BANCO SANTANDER"},
                                {104, "CAIXA ECONOMICA"},    {237, "BANCO BRADESCO S.A."},
                                {341, "ITAU UNIBANCO S.A."}, {756, "BANCO SICOOB"},
                                {748, "BANCO SICREDI"}};

} // namespace

// The order of these names must match values() entry for entry, so the two lists must change
// together.
const QStringList& ClientRow::columns() {
    static const QStringList c{
        "codigo",       "id",       "nome",       "endereco", "numero",       "complemento", "bairro",
        "cep",          "idcidade", "cidade",     "uf",       "fone",         "email",       "contato",
        "cnpj",         "ie",       "im",         "dtnascim", "pai",          "mae",         "referencia",
        "fantasia",     "obs",      "profissao",  "conjuge",  "naturalidade", "limite",      "limitar",
        "datacadastro", "cliente",  "fornecedor", "bloqueio", "alerta",       "marca"};
    return c;
}

// codigo, id, nome and the numeric and Boolean fields always go in as they are. Every other text
// and both dates may become null.
QVariantList ClientRow::values() const {
    return {codigo,
            id,
            nome,
            textOrNull(endereco),
            textOrNull(numero),
            textOrNull(complemento),
            textOrNull(bairro),
            textOrNull(cep),
            textOrNull(idcidade),
            textOrNull(cidade),
            textOrNull(uf),
            textOrNull(fone),
            textOrNull(email),
            textOrNull(contato),
            textOrNull(cnpj),
            textOrNull(ie),
            textOrNull(im),
            dateOrNull(dtnascim),
            textOrNull(pai),
            textOrNull(mae),
            textOrNull(referencia),
            textOrNull(fantasia),
            textOrNull(obs),
            textOrNull(profissao),
            textOrNull(conjuge),
            textOrNull(naturalidade),
            limite,
            limitar,
            dateOrNull(datacadastro),
            cliente,
            fornecedor,
            bloqueio,
            alerta,
            marca};
}

const QStringList& ChequeRow::columns() {
    static const QStringList c{"cnpj",   "ie",         "nome",    "endereco",    "bairro",
                               "cidade", "codigo",     "data",    "descricao",   "documento",
                               "valor",  "vencimento", "banco",   "movimento",   "fone",
                               "bom",    "conta",      "agencia", "codigobanco", "status"};
    return c;
}

// cnpj, nome, documento, banco, movimento and status are never turned into null. codigo, valor,
// bom and codigobanco pass through as the QVariants they hold.
QVariantList ChequeRow::values() const {
    return {cnpj,
            textOrNull(ie),
            nome,
            textOrNull(endereco),
            textOrNull(bairro),
            textOrNull(cidade),
            codigo,
            dateOrNull(data),
            textOrNull(descricao),
            documento,
            valor,
            dateOrNull(vencimento),
            banco,
            movimento,
            textOrNull(fone),
            bom,
            textOrNull(conta),
            textOrNull(agencia),
            codigobanco,
            status};
}

// An empty list falls back to fallbackCities(). city() and make() take first() and pick() of
// cities_, so it must not end up empty.
ClientRowMaker::ClientRowMaker(RandomPeople& people, QList<City> cities, QDate today)
    : people_(people), cities_(cities.isEmpty() ? fallbackCities() : std::move(cities)), today_(today) {}

// A shop's clients mostly live in its own town.
const City& ClientRowMaker::city() {
    // Seventy percent of draws return the first city. The rest pick among all cities, the first
    // included, so its share ends a little above 0.7.
    return people_.chance(0.7) ? cities_.first() : people_.pick(cities_);
}

ClientRow ClientRowMaker::make(qint64 code) {
    ClientRow r;
    r.codigo = code;
    r.id = clientId(code);
    // About 15% of clients are companies, and this flag decides which document, registration and
    // extra fields are filled below.
    const bool company = people_.chance(0.15);
    const City& c = city();
    // Names are cut to 40 characters, streets to 50 and cities to 30 by left(), without regard to
    // word boundaries.
    r.nome = (company ? people_.companyName() : people_.personName()).left(40);
    r.endereco = people_.street().left(50);
    r.numero = people_.houseNumber();
    if (people_.chance(0.15))
        r.complemento = QString("APTO %1").arg(101 + people_.below(900));
    r.bairro = people_.district();
    r.cep = people_.cep();
    r.idcidade = c.id;
    r.cidade = c.name.left(30);
    r.uf = c.uf;
    r.fone = people_.phone();
    if (people_.chance(0.4))
        r.fone += " / " + people_.phone();
    if (people_.chance(0.6))
        r.email = people_.email(r.nome);
    // The registration date falls within the last eight years, up to today.
    r.datacadastro = people_.dateBetween(today_.addYears(-8), today_);
    if (company) {
        r.cnpj = people_.cnpj();
        r.ie = people_.stateRegistration();
        // fantasia is the first two words of the company's name.
        r.fantasia = r.nome.section(' ', 0, 1);
        r.contato = people_.firstName();
        r.fornecedor = people_.chance(0.4);
        // A supplier is also a client half the time, and a non-supplier always is. This makes
        // every company at least one of the two.
        r.cliente = !r.fornecedor || people_.chance(0.5);
    } else {
        // A person's CPF goes into cnpj, and their RG for the city's state goes into ie.
        r.cnpj = people_.cpf();
        r.ie = people_.rg(c.uf);
        // Birth dates give ages between 18 and 80 as of today.
        r.dtnascim = people_.dateBetween(today_.addYears(-80), today_.addYears(-18));
        // The mother's name ends with the last word of the client's name.
        r.mae = people_.firstName() + ' ' + people_.surname() + ' ' + r.nome.section(' ', -1);
        r.profissao = people_.profession();
        r.naturalidade = people_.pick(cities_).name.left(40);
    }
    r.limitar = people_.chance(0.3);
    // A limited client's limit is a multiple of 500, e.g. below() drawing 3 gives 2000. Clients
    // without a limit get 0.
    r.limite = r.limitar ? 500.0 * (1 + people_.below(40)) : 0.0;
    r.bloqueio = people_.chance(0.02);
    r.alerta = people_.chance(0.03);
    // Only clients flagged for an alert get the warning text in obs.
    if (r.alerta)
        r.obs = "CONSULTAR O GERENTE ANTES DE ACEITAR CHEQUES.";
    return r;
}

// An empty bank list falls back to the fixed list. commonBanks_ keeps, in banks_ order, those
// banks whose code is in commonBankCodes, and it may end up empty.
ChequeRowMaker::ChequeRowMaker(RandomPeople& people, QList<City> cities, QList<Bank> banks, QDate today)
    : people_(people), cities_(cities.isEmpty() ? fallbackCities() : std::move(cities)),
      banks_(banks.isEmpty() ? fallbackBanks : std::move(banks)), today_(today),
      firstIssue_(today.addYears(-3)), lastIssue_(today) {
    for (const Bank& b : banks_)
        if (commonBankCodes.contains(b.code))
            commonBanks_ << b;
}

// Only later make() calls use the new range. Existing holders and their used numbers are kept.
void ChequeRowMaker::setIssueDates(const QDate& first, const QDate& last) {
    firstIssue_ = first;
    lastIssue_ = last;
}

const Bank& ChequeRowMaker::bank() {
    // When any common banks are known, 85% of draws pick among them and the rest among all banks.
    // When commonBanks_ is empty, every draw uses banks_.
    return !commonBanks_.isEmpty() && people_.chance(0.85) ? people_.pick(commonBanks_)
                                                           : people_.pick(banks_);
}

ChequeRowMaker::Holder ChequeRowMaker::newHolder() {
    Holder h;
    // This is the same 70% rule for the shop's own town as in ClientRowMaker::city().
    const City& c = people_.chance(0.7) ? cities_.first() : people_.pick(cities_);
    const bool company = people_.chance(0.12);
    h.nome = company ? people_.companyName() : people_.personName();
    h.cnpj = company ? people_.cnpj() : people_.cpf();
    h.ie = company ? people_.stateRegistration() : people_.rg(c.uf);
    h.endereco = people_.street() + ", " + people_.houseNumber();
    h.bairro = people_.district();
    h.cidade = c.name.left(30);
    h.fone = people_.phone();
    h.bank = bank();
    // The agency is zero-padded to four digits, e.g. 42 gives "0042".
    h.agencia = QString::number(1 + people_.below(9999)).rightJustified(4, '0');
    // The account is a number of at least 1000, a dash and one digit.
    h.conta = QString("%1-%2").arg(1000 + people_.below(9999000)).arg(people_.below(10));
    return h;
}

// Holders come back: a shop sees the same people's cheques again and again.
ChequeRowMaker::Holder& ChequeRowMaker::holder() {
    constexpr qsizetype poolLimit = 20000;
    // The first call always creates a holder. While the pool is under 20000 holders, 40% of calls
    // add a new one; after that the chance is 0 and every call reuses an existing holder.
    if (holders_.isEmpty() || people_.chance(holders_.size() < poolLimit ? 0.4 : 0.0)) {
        holders_.append(newHolder());
        // The reference into holders_ stays valid only until the next append, which may move the
        // list's storage. make() finishes with it before calling holder() again.
        return holders_.last();
    }
    return holders_[people_.below(int(holders_.size()))];
}

// Most cheques are small; a few reach the top of the range. Always whole cents.
QVariant ChequeRowMaker::value() {
    const double u = people_.random().generateDouble();
    // Cubing u in [0,1) bunches values near the bottom of the range, which runs from 1000 cents to
    // under 2000000. For example, u = 0.5 gives 1000 + floor(1999000 × 0.125) = 250875 cents, so
    // half the cheques are under 2508.75.
    const qint64 cents = 1000 + qint64(std::floor((2000000 - 1000) * u * u * u));
    return double(cents) / 100.0;
}

ChequeRow ChequeRowMaker::make(double movimento) {
    // h is changed below, since its numbers set records the cheque number given out.
    Holder& h = holder();
    ChequeRow r;
    r.cnpj = h.cnpj;
    r.ie = h.ie;
    r.nome = h.nome.left(60);
    r.endereco = h.endereco.left(60);
    r.bairro = h.bairro;
    r.cidade = h.cidade;
    r.fone = h.fone;
    // Without client codes, codigo stays a null QVariant.
    if (!clientCodes_.isEmpty())
        r.codigo = people_.pick(clientCodes_);
    r.data = people_.dateBetween(firstIssue_, lastIssue_);
    // Thirty percent of cheques fall due on their issue day, and the rest 1 to 120 days later.
    r.vencimento = people_.chance(0.3) ? r.data : r.data.addDays(1 + people_.below(120));
    r.descricao = people_.chance(0.5)
                      ? QString("VENDA %1").arg(1 + people_.below(99999))
                      : QString("PARCELA %1/%2").arg(1 + people_.below(3)).arg(3 + people_.below(4));
    // One account never gives the same cheque number twice: the database refuses a copy.
    int number = 1 + people_.below(999999);
    // Taken numbers are skipped upward, wrapping from 999999 back to 1.
    while (h.numbers.contains(number))
        number = number % 999999 + 1;
    h.numbers.insert(number);
    // The number is padded to six digits, e.g. 42 gives "000042".
    r.documento = QString::number(number).rightJustified(6, '0');
    r.valor = value();
    // The bank name is shortened to whole words within 20 characters by wordsThatFit().
    r.banco = wordsThatFit(h.bank.name, 20);
    r.codigobanco = h.bank.code;
    r.agencia = h.agencia;
    r.conta = h.conta;
    r.movimento = movimento;
    // Only cheques due more than five days before today can be marked "D", and nine in ten of them
    // are. All others stay "A".
    const bool due = r.vencimento < today_.addDays(-5);
    r.status = due && people_.chance(0.9) ? "D" : "A";
    const double returned = people_.random().generateDouble();
    // Three percent of cheques get false, 47% are left null and the remaining 50% get true.
    r.bom = returned < 0.03 ? QVariant(false) : returned < 0.5 ? QVariant() : QVariant(true);
    return r;
}

} // namespace tv::admin
