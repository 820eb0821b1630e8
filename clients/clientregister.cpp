#include "clients/clientregister.h"

#include "platform/dberror.h"
#include "platform/transaction.h"
#include "util/ufuncoes.h"

namespace {

// The text fields, each with its member, in the order the record is written.
struct TextField {
    const char* name;
    QString ClientFields::*text;
};
const TextField kTexts[] = {
    {"nome", &ClientFields::nome},
    {"fantasia", &ClientFields::fantasia},
    {"endereco", &ClientFields::endereco},
    {"numero", &ClientFields::numero},
    {"complemento", &ClientFields::complemento},
    {"bairro", &ClientFields::bairro},
    {"referencia", &ClientFields::referencia},
    {"cep", &ClientFields::cep},
    {"idcidade", &ClientFields::idcidade},
    {"cidade", &ClientFields::cidade},
    {"uf", &ClientFields::uf},
    {"cnpj", &ClientFields::cnpj},
    {"ie", &ClientFields::ie},
    {"im", &ClientFields::im},
    {"fone", &ClientFields::fone},
    {"email", &ClientFields::email},
    {"contato", &ClientFields::contato},
    {"pagina", &ClientFields::pagina},
    {"pai", &ClientFields::pai},
    {"mae", &ClientFields::mae},
    {"profissao", &ClientFields::profissao},
    {"conjuge", &ClientFields::conjuge},
    {"naturalidade", &ClientFields::naturalidade},
    {"obs", &ClientFields::obs},
};
// A date box that holds no date stores no date.
const TextField kDates[] = {
    {"datacadastro", &ClientFields::datacadastro},
    {"dtnascim", &ClientFields::dtnascim},
};
struct FlagField {
    const char* name;
    bool ClientFields::*flag;
};
const FlagField kFlags[] = {
    {"limitar", &ClientFields::limitar},
    {"cliente", &ClientFields::cliente},
    {"fornecedor", &ClientFields::fornecedor},
};

} // namespace

ClientRegister::ClientRegister(tv::Table& clients) : table_(clients) {}

QString ClientRegister::identifier(qint64 code) {
    const QString doze = "5" + zerosesquerda(code, 11);
    return doze + digitoean(doze);
}

std::optional<ClientRegister::Opened> ClientRegister::readCurrent() {
    if (!table_.isOpen() || table_.recNo() <= 0)
        return std::nullopt;
    Opened opened;
    opened.record = table_.currentImage();
    const auto text = [&](const char* name) {
        const tv::Field& f = table_.field(name);
        return f.textOf(opened.record.values.value(f.index()));
    };
    opened.codigo = text("codigo");
    for (const TextField& f : kTexts)
        opened.fields.*f.text = text(f.name);
    for (const TextField& f : kDates)
        opened.fields.*f.text = text(f.name);
    opened.fields.limite = text("limite");
    for (const FlagField& f : kFlags)
        opened.fields.*f.flag = textobool(text(f.name));
    return opened;
}

ClientRegister::Opened ClientRegister::readAgain(const Opened& opened) {
    if (table_.recordKey() != opened.record.key && !table_.gotoRecordKey(opened.record.key))
        throw tv::DbError(describe(table_, opened.record) +
                          " não está mais no cadastro: foi excluído por outra estação ?");
    return *readCurrent();
}

// The fields into the record: all of them, or those whose value differs from what was shown.
void ClientRegister::write(const ClientFields& typed, const ClientFields* shown) {
    for (const TextField& f : kTexts)
        if (!shown || shown->*f.text != typed.*f.text)
            table_.field(f.name).setValue(typed.*f.text);
    for (const TextField& f : kDates) {
        if (shown && shown->*f.text == typed.*f.text)
            continue;
        tv::Field& field = table_.field(f.name);
        field.clear();
        if (datavalida(typed.*f.text))
            field.setValue(textodata(typed.*f.text));
    }
    if (!shown || shown->limite != typed.limite)
        table_.field("limite").setValue(textovalor(typed.limite));
    for (const FlagField& f : kFlags)
        if (!shown || shown->*f.flag != typed.*f.flag)
            table_.field(f.name).setValue(typed.*f.flag);
}

qint64 ClientRegister::save(const ClientFields& typed, const std::optional<Opened>& opened,
                            const ClientFields& shown) {
    // The limit is read before anything is written: a limit that is not an amount is refused here.
    textovalor(typed.limite);
    try {
        table_.close();
        table_.setView("", QString(), false);
        table_.open();
        tv::Transaction transaction(table_);
        // A client no longer present is saved as a new one, under a new number.
        const bool asRead = opened && !opened->codigo.isEmpty() &&
                            table_.findKey({opened->codigo.toLongLong()}) &&
                            table_.recordKey() == opened->record.key;
        qint64 foreseen = 0;
        if (asRead) {
            table_.edit(opened->record);
        } else {
            foreseen = table_.lastAutoIncValue() + 1;
            table_.append();
            table_.field("id").setValue(identifier(foreseen));
        }
        write(typed, asRead ? &shown : nullptr);
        if (asRead && table_.field("id").text().isEmpty())
            table_.field("id").setValue(identifier(opened->codigo.toLongLong()));
        table_.post();
        // Another workstation may have taken the number foreseen: the identifier follows the number
        // the client really got, in the same transaction.
        const qint64 received = table_.field("codigo").asInteger();
        if (!asRead && received != foreseen) {
            table_.edit();
            table_.field("id").setValue(identifier(received));
            table_.post();
        }
        transaction.commit();
        return received;
    } catch (const tv::DbError& e) {
        if (opened && e.fault() == tv::DbFault::Changed)
            throw tv::DbError(
                describe(table_, opened->record) +
                    " foi alterado por outra estação depois de aberto aqui: a alteração não foi gravada.",
                e.fault());
        if (opened && e.fault() == tv::DbFault::Vanished)
            throw tv::DbError(
                describe(table_, opened->record) +
                    " foi excluído por outra estação depois de aberto aqui: a alteração não foi gravada !",
                e.fault());
        // Nothing was written.
        throw tv::DbError(tv::failureText("O cadastro não foi gravado.", e), e.fault());
    }
}

QString ClientRegister::describe(const tv::Table& clients, const tv::Table::RecordImage& record) {
    const auto text = [&](const char* name) {
        const tv::Field& f = clients.field(name);
        return f.textOf(record.values.value(f.index())).trimmed();
    };
    return "O cadastro de " + text("nome") + " (código " + text("codigo") + ")";
}
