#include "cheques/chequeregister.h"

#include "cheques/chequelife.h"

#include "platform/dberror.h"
#include "platform/filter_quoting.h"
#include "platform/query.h"
#include "platform/transaction.h"
#include "schema/chequeidentity.h"
#include "schema/tables.h"
#include "util/ufuncoes.h"

#include <QRegularExpression>

namespace {

// The holder's document field takes this many characters; a longer text would be cut by the database.
int tamanhoCnpj() {
    return tv::schema::table("cheque").field("cnpj")->size;
}

// How a box's text becomes the value of its field. A line read from the cheque stays null when
// none was read, as in the cheques saved before there was a reader.
enum class Kind { Text, Code, Date, Amount, ReadLine };

struct ChequeField {
    const char* name;
    QString ChequeFields::*text;
    Kind kind;
};

// The fields of a cheque, in the order the form writes them.
const ChequeField kFields[] = {
    {"cnpj", &ChequeFields::cnpj, Kind::Text},
    {"ie", &ChequeFields::ie, Kind::Text},
    {"nome", &ChequeFields::nome, Kind::Text},
    {"endereco", &ChequeFields::endereco, Kind::Text},
    {"bairro", &ChequeFields::bairro, Kind::Text},
    {"cidade", &ChequeFields::cidade, Kind::Text},
    {"fone", &ChequeFields::fone, Kind::Text},
    {"codigo", &ChequeFields::codigo, Kind::Code},
    {"data", &ChequeFields::data, Kind::Date},
    {"descricao", &ChequeFields::descricao, Kind::Text},
    {"conta", &ChequeFields::conta, Kind::Text},
    {"agencia", &ChequeFields::agencia, Kind::Text},
    {"documento", &ChequeFields::documento, Kind::Text},
    {"valor", &ChequeFields::valor, Kind::Amount},
    {"vencimento", &ChequeFields::vencimento, Kind::Date},
    {"banco", &ChequeFields::banco, Kind::Text},
    {"cmc7", &ChequeFields::cmc7, Kind::ReadLine},
};

bool numeroInteiro(const QString& text) {
    static const QRegularExpression re("^-?[0-9]{1,18}$");
    return re.match(text.trimmed()).hasMatch();
}

// Checked by check() first: the conversions cannot fail.
QVariant valueOf(const QString& text, Kind kind) {
    switch (kind) {
    case Kind::Code:
        return text.trimmed().toLongLong();
    case Kind::Date:
        return textodata(text);
    case Kind::Amount:
        return textovalor(text);
    case Kind::ReadLine:
        return text.isEmpty() ? QVariant() : QVariant(text);
    case Kind::Text:
        break;
    }
    return text;
}

// An amount as the lists show it; no value reads as zero.
QString amountText(const QVariant& value) {
    return formatavalor(value.isNull() ? 0.0 : value.toDouble());
}

// 'yyyy-mm-dd' between quotes, as filters write dates; a text that is not a date raises the
// conversion error.
QString filterDate(const QString& text) {
    return "'" + textodata(text).toString("yyyy-MM-dd") + "'";
}

// The stored cheque the user is told about: its movement number, issue date, value and holder.
QString copyText(const tv::schema::StoredCheque& stored) {
    QString text = "Este cheque já está cadastrado";
    if (!stored.movimento.isNull())
        text += QString(" no movimento %1").arg(stored.movimento.toLongLong());
    if (stored.data.isValid())
        text += ", emitido em " + stored.data.toString("dd/MM/yyyy");
    text += ", no valor de R$ " + amountText(stored.valor).trimmed();
    if (!stored.nome.trimmed().isEmpty())
        text += ", titular " + stored.nome.trimmed();
    return text + " !";
}

// The box the cashier looks at: the cheque number, or the first box when the line was read.
QString copyField(const ChequeFields& fields, const tv::schema::StoredCheque& stored) {
    return !fields.cmc7.isEmpty() && stored.cmc7.trimmed() == fields.cmc7.trimmed() ? "cnpj" : "documento";
}

} // namespace

ChequeRegister::ChequeRegister(tv::Table& cheques) : table_(cheques) {}

void ChequeRegister::check(const ChequeFields& fields) {
    // The first box also takes a CMC-7 line, read with ENTER; a text that long is no document.
    if (fields.cnpj.size() > tamanhoCnpj())
        throw ChequeRefused(
            "cnpj", QStringLiteral("O CPF/CNPJ do titular tem mais de %1 caracteres !").arg(tamanhoCnpj()));
    if (fields.codigo.trimmed().isEmpty())
        throw ChequeRefused(
            "codigo", "Informe o cliente responsável pelo cheque: código, CPF/CNPJ ou inscrição estadual !");
    if (!numeroInteiro(fields.codigo))
        throw ChequeRefused(
            "codigo",
            "O cliente responsável deve ser o código: tecle ENTER no campo para localizar o cadastro !");
    if (!datavalida(fields.data))
        throw ChequeRefused("data", "A data do cheque não é uma data válida !");
    if (!datavalida(fields.vencimento))
        throw ChequeRefused("vencimento", "A data de vencimento não é uma data válida !");
    try {
        textovalor(fields.valor);
    } catch (const tv::ConversionError&) {
        throw ChequeRefused("valor", "O valor do cheque não é um valor válido !");
    }
}

qint64 ChequeRegister::drawMovement() {
    return tv::drawCounter(table_.database(), "sistema", "movimento");
}

ChequeRegister::Opened ChequeRegister::readCurrent() {
    Opened opened{table_.currentImage(), {}};
    for (const ChequeField& f : kFields) {
        const tv::Field& field = table_.field(f.name);
        const QVariant& value = opened.record.values.value(field.index());
        opened.fields.*f.text = f.kind == Kind::Amount ? amountText(value) : field.textOf(value);
    }
    return opened;
}

ChequeRegister::Opened ChequeRegister::readAgain(const Opened& opened) {
    goTo(opened);
    return readCurrent();
}

// Back to the cheque opened for change, should anything have moved the list meanwhile.
void ChequeRegister::goTo(const std::optional<Opened>& opened) {
    if (!opened || (table_.recordKey() != opened->record.key && !table_.gotoRecordKey(opened->record.key)))
        throw tv::DbError("O cheque em alteração não está mais na lista: foi excluído por outro usuário ?");
}

// The fields into the record: all of them, or those whose text differs from what was shown.
void ChequeRegister::write(const ChequeFields& typed, const ChequeFields* shown) {
    for (const ChequeField& f : kFields)
        if (!shown || shown->*f.text != typed.*f.text)
            table_.field(f.name).setValue(valueOf(typed.*f.text, f.kind));
}

void ChequeRegister::refuseCopy(const ChequeFields& fields, std::optional<qint64> except) {
    const auto stored = tv::schema::findSameCheque(table_.database(), fields.banco, fields.agencia,
                                                   fields.conta, fields.documento, fields.cmc7, except);
    if (stored)
        throw ChequeDuplicated(copyField(fields, *stored), copyText(*stored));
}

void ChequeRegister::append(const ChequeFields& fields) {
    check(fields);
    try {
        if (!table_.isOpen())
            table_.open();
        refuseCopy(fields);
        const qint64 movimento = drawMovement();
        tv::Transaction transaction(table_);
        table_.append();
        table_.field("status").setValue(QStringLiteral("A"));
        write(fields, nullptr);
        table_.field("movimento").setValue(double(movimento));
        table_.post();
        transaction.commit();
    } catch (const tv::DbError& e) {
        // Nothing was written and the list is as it was. Another workstation saved the same cheque
        // between the check and this save: the database's index refused it, and the user is told
        // which cheque it is.
        if (e.fault() == tv::DbFault::Duplicate)
            refuseCopy(fields);
        throw tv::DbError(tv::failureText("O cheque não foi gravado.", e), e.fault());
    }
}

void ChequeRegister::change(const std::optional<Opened>& opened, const ChequeFields& shown,
                            const ChequeFields& typed) {
    check(typed);
    try {
        if (!table_.isOpen())
            table_.open();
        goTo(opened);
        refuseCopy(typed, opened->record.key);
        const qint64 movimento = drawMovement();
        tv::Transaction transaction(table_);
        table_.edit(opened->record);
        write(typed, &shown);
        table_.field("movimento").setValue(double(movimento));
        table_.post();
        // The cheque's events are tied to it by its movement number.
        const QVariant before = opened->record.values.value(table_.field("movimento").index());
        if (!before.isNull())
            table_.database().exec("UPDATE ocorrencia SET movimento = ? WHERE movimento = ?",
                                   {double(movimento), before});
        transaction.commit();
    } catch (const tv::DbError& e) {
        // Only a write over the cheque as read is refused as changed or gone.
        const QString cheque = opened ? describe(table_, opened->record) : QString();
        if (e.fault() == tv::DbFault::Changed)
            throw tv::DbError(
                cheque + " foi alterado por outra estação depois de aberto aqui: a alteração não foi "
                         "gravada.",
                e.fault());
        if (e.fault() == tv::DbFault::Vanished) {
            // The list reads its cheques again, so it shows none the database does not hold.
            try {
                table_.refresh();
            } catch (const tv::DbError&) {
                // The connection itself is gone; the next command says so.
            }
            throw tv::DbError(
                cheque + " foi excluído por outra estação depois de aberto aqui: a alteração não foi "
                         "gravada !",
                e.fault());
        }
        if (e.fault() == tv::DbFault::Duplicate)
            refuseCopy(typed, opened->record.key);
        throw tv::DbError(tv::failureText("O cheque não foi gravado.", e), e.fault());
    }
}

// One change of the current cheque in a transaction of its own. A failure leaves the list as it
// was (its rows, their order and the selected cheque); only a cheque that another workstation
// deleted leaves the list, read again.
void ChequeRegister::changeCurrent(const QString& failure, const std::function<void(tv::Table&)>& change) {
    try {
        tv::Transaction transaction(table_);
        change(table_);
        transaction.commit();
    } catch (const tv::DbError& e) {
        if (e.fault() == tv::DbFault::Vanished) {
            try {
                table_.refresh();
            } catch (const tv::DbError&) {
                // The connection itself is gone; the first error says why.
            }
        }
        throw tv::DbError(tv::failureText(failure, e), e.fault());
    }
}

void ChequeRegister::remove() {
    changeCurrent("O cheque não foi apagado.", [](tv::Table& t) { t.remove(); });
}

void ChequeRegister::switchStatus(int quem) {
    ChequeEvent event;
    event.kind = ChequeEventKind::StatusSwitched;
    event.quem = quem;
    ChequeLife(table_).apply(event);
}

QString ChequeRegister::listFilter(const ChequeListFilter& filter) {
    QString text = "data>=" + filterDate(filter.dataInicial) + " and data<=" + filterDate(filter.dataFinal) +
                   " and vencimento>=" + filterDate(filter.vencimentoInicial) +
                   " and vencimento<=" + filterDate(filter.vencimentoFinal);
    if (!filter.codigo.isEmpty()) {
        if (!numeroInteiro(filter.codigo))
            throw ChequeRefused(
                "codigo",
                "O cliente do filtro deve ser o código: tecle ENTER no campo para localizar o cadastro !");
        text += " and codigo=" + filter.codigo.trimmed();
    }
    const std::pair<const QString&, const char*> texts[] = {{filter.titular, "nome"},
                                                            {filter.cnpj, "cnpj"},
                                                            {filter.ie, "ie"},
                                                            {filter.banco, "banco"},
                                                            {filter.documento, "documento"}};
    for (const auto& [typed, field] : texts)
        if (!typed.isEmpty())
            text += QString(" and ") + field + " like " + tv::filterPattern(typed, tv::TextMatch::Contains);
    if (!filter.status.isEmpty())
        text += " and status like " + tv::filterPattern(filter.status, tv::TextMatch::Whole);
    return text;
}

QString ChequeRegister::describe(const tv::Table& cheques, const tv::Table::RecordImage& record) {
    const auto value = [&](const char* field) {
        return record.values.value(cheques.field(field).index());
    };
    const auto text = [&](const char* field) {
        return cheques.field(field).textOf(value(field)).trimmed();
    };
    QString cheque = "O cheque";
    if (!text("documento").isEmpty())
        cheque += " nº " + text("documento");
    if (!text("nome").isEmpty())
        cheque += " de " + text("nome");
    return cheque + ", no valor de R$ " + amountText(value("valor")).trimmed() + ",";
}
