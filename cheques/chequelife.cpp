/*
 * Applies events to cheques and shows where each cheque stands. A table of rules lists, for each
 * event kind, the situations it may follow and the texts used when it is refused or fails. Static
 * functions work out a cheque's situation from its status, its `bom` and its last event, and the
 * status and `bom` an event leaves. ChequeLife::apply locks the cheque's row, reads it again,
 * checks the rules, writes the cheque and the new `ocorrencia` row, and commits, all in one
 * transaction. ChequeSituationColumn keeps each listed cheque's last-event words by record key,
 * reads them in batches, and forgets them when the table signals a change.
 */
#include "cheques/chequelife.h"

#include "platform/dberror.h"
#include "platform/query.h"
#include "platform/transaction.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include <algorithm>

namespace {

using Kind = ChequeEventKind;
using Situation = ChequeSituation;

// What the cheque must be for each kind of event, in the words of its refusal.
struct Rule {
    Kind kind;
    // The situations this kind may follow; refusal allows the event only when the cheque's current
    // situation is in this list.
    QList<Situation> from;
    // Goes after the situation in the refusal text. It is empty for StatusSwitched, which lists
    // all eight situations and so is never refused.
    const char* requirement;
    const char* failure; // what did not happen, when the database fails
};

// One entry per ChequeEventKind enumerator, eight in all, looked up by a linear search.
const Rule kRules[] = {
    {Kind::Deposited,
     {Situation::Open},
     "só um cheque em aberto, na loja, é depositado",
     "O depósito do cheque não foi gravado."},
    {Kind::Compensated,
     {Situation::Deposited, Situation::PresentedAgain},
     "só um cheque depositado ou reapresentado é compensado",
     "A compensação do cheque não foi gravada."},
    {Kind::Returned,
     {Situation::Deposited, Situation::PresentedAgain},
     "só um cheque depositado ou reapresentado volta do banco",
     "A devolução do cheque não foi gravada."},
    {Kind::PresentedAgain,
     {Situation::Returned},
     "só um cheque devolvido é reapresentado",
     "A reapresentação do cheque não foi gravada."},
    {Kind::HandedOver,
     {Situation::Open},
     "só um cheque em aberto, na loja, é repassado a um fornecedor",
     "O repasse do cheque não foi gravado."},
    {Kind::Redeemed,
     {Situation::Open, Situation::Returned},
     "só um cheque em aberto ou devolvido é resgatado",
     "O resgate do cheque não foi gravado."},
    {Kind::WrittenOff,
     {Situation::Open, Situation::Returned},
     "só um cheque em aberto ou devolvido recebe baixa",
     "A baixa do cheque não foi gravada."},
    {Kind::StatusSwitched,
     {Situation::Open, Situation::Deposited, Situation::PresentedAgain, Situation::Compensated,
      Situation::Returned, Situation::HandedOver, Situation::Redeemed, Situation::WrittenOff},
     "",
     "O status do cheque não foi mudado."},
};

// Falls back to the first entry (Deposited) only for a value outside the enumerators, since each
// enumerator has an entry.
const Rule& ruleOf(Kind kind) {
    for (const Rule& r : kRules)
        if (r.kind == kind)
            return r;
    return kRules[0];
}

// The stored type is one character matched against the enum's char values. For example, "V" gives
// Returned, while "VV", an empty text or an unknown letter gives none.
std::optional<Kind> kindOf(const QString& stored) {
    if (stored.size() != 1)
        return std::nullopt;
    for (const Rule& r : kRules)
        if (char(r.kind) == stored.at(0).toLatin1())
            return r.kind;
    return std::nullopt;
}

// The cheque's key column, as the schema declares it.
const QString kChequeKey = QStringLiteral("rid");

} // namespace

// Returns, redemptions and write-offs need kAcessoOcorrencia.
bool precisaAcessoOcorrencia(ChequeEventKind kind) {
    return kind == Kind::Returned || kind == Kind::Redeemed || kind == Kind::WrittenOff;
}

ChequeLife::ChequeLife(tv::Table& cheques) : table_(cheques) {}

// Status "D" means the cheque has left the shop, and the last event says how. No event, Deposited,
// Returned or StatusSwitched all read as Deposited. Any other status is the shop's hands: for
// example, "A" with `bom` false reads Returned, and "A" with `bom` null or true reads Open.
ChequeSituation ChequeLife::situationOf(const QString& status, const QVariant& bom,
                                        std::optional<ChequeEventKind> lastKind) {
    if (status == "D") {
        switch (lastKind.value_or(Kind::Deposited)) {
        case Kind::Compensated:
            return Situation::Compensated;
        case Kind::PresentedAgain:
            return Situation::PresentedAgain;
        case Kind::HandedOver:
            return Situation::HandedOver;
        case Kind::Redeemed:
            return Situation::Redeemed;
        case Kind::WrittenOff:
            return Situation::WrittenOff;
        default:
            return Situation::Deposited;
        }
    }
    // In the shop's hands: returned while `bom` says so, whoever wrote it.
    return !bom.isNull() && !bom.toBool() ? Situation::Returned : Situation::Open;
}

// For example, Compensated from Open gives "O cheque está em aberto: só um cheque depositado ou
// reapresentado é compensado !". The situation words are lowered to fit mid-sentence.
QString ChequeLife::refusal(ChequeEventKind kind, ChequeSituation from) {
    const Rule& rule = ruleOf(kind);
    if (rule.from.contains(from))
        return QString();
    return QString("O cheque está %1: %2 !")
        .arg(situationWords(from).toLower(), QString::fromUtf8(rule.requirement));
}

// StatusSwitched toggles: "D" becomes "A" and any other status becomes "D". A return brings the
// cheque back as "A"; every other kind takes it out as "D".
QString ChequeLife::statusAfter(ChequeEventKind kind, const QString& status) {
    if (kind == Kind::StatusSwitched)
        return status == "D" ? QStringLiteral("A") : QStringLiteral("D");
    return kind == Kind::Returned ? QStringLiteral("A") : QStringLiteral("D");
}

// A null result means the event keeps the cheque's current `bom`. apply then leaves the field
// untouched and uses the old value to work out the new situation.
QVariant ChequeLife::bomAfter(ChequeEventKind kind) {
    switch (kind) {
    case Kind::Returned:
        return false;
    case Kind::Compensated:
    case Kind::Redeemed:
        return true;
    default:
        return QVariant();
    }
}

QString ChequeLife::situationWords(ChequeSituation situation, int alinea) {
    switch (situation) {
    case Situation::Open:
        return "Em aberto";
    case Situation::Deposited:
        return "Depositado";
    case Situation::PresentedAgain:
        return "Reapresentado";
    case Situation::Compensated:
        return "Compensado";
    case Situation::Returned:
        // The return reason is added only when positive, so a return without a known alínea reads
        // just "Devolvido".
        return alinea > 0 ? QString("Devolvido %1").arg(alinea) : QStringLiteral("Devolvido");
    case Situation::HandedOver:
        return "Repassado";
    case Situation::Redeemed:
        return "Resgatado";
    case Situation::WrittenOff:
        return "Baixado";
    }
    return QString();
}

QString ChequeLife::kindWords(ChequeEventKind kind) {
    switch (kind) {
    case Kind::Deposited:
        return "Depósito";
    case Kind::Compensated:
        return "Compensação";
    case Kind::Returned:
        return "Devolução";
    case Kind::PresentedAgain:
        return "Reapresentação";
    case Kind::HandedOver:
        return "Repasse";
    case Kind::Redeemed:
        return "Resgate";
    case Kind::WrittenOff:
        return "Baixa";
    case Kind::StatusSwitched:
        return "Status";
    }
    return QString();
}

// Non-empty cached words win. Otherwise the situation is worked out with no last event, so status
// "D" reads "Depositado" whatever happened at the bank.
QString ChequeLife::listWords(const QString& status, const QVariant& bom, const QVariant& lastWords) {
    if (!lastWords.isNull() && !lastWords.toString().isEmpty())
        return lastWords.toString();
    return situationWords(situationOf(status, bom, std::nullopt));
}

// Rows come newest first. The kind is the first row's, and the scan goes on to the most recent
// return for its alínea. For example, rows 9 'R' and 7 'V' with alínea 11 give PresentedAgain and
// 11. A null movement, or no return, leaves alínea 0.
ChequeLife::Last ChequeLife::lastEvent(const QVariant& movimento) {
    Last last;
    if (movimento.isNull())
        return last;
    tv::Database& db = table_.database();
    const auto rows = db.select(
        "SELECT tipo, alinea FROM ocorrencia WHERE movimento = ? ORDER BY codigo DESC", {movimento});
    for (const QVariantList& row : rows) {
        const std::optional<Kind> kind = kindOf(row.at(0).toString());
        if (!last.kind)
            last.kind = kind;
        if (kind == Kind::Returned) { // the reason of the last return counts for a new presentation
            last.alinea = row.at(1).toInt();
            break;
        }
    }
    return last;
}

std::optional<ReturnReason> ChequeLife::returnReason(int codigo) {
    tv::Database& db = table_.database();
    const auto rows =
        db.select("SELECT codigo, descricao, reapresenta FROM alinea WHERE codigo = ?", {codigo});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantList& r = rows.first();
    // `reapresenta` is converted from its stored form as a boolean.
    return ReturnReason{r.at(0).toInt(), r.at(1).toString(),
                        db.fromStorage(r.at(2), tv::FieldType::Boolean).toBool()};
}

// A text that parses as a number matches only by code, never by description words. So "11" finds
// reason 11 alone, and a number no reason has finds nothing. Empty text matches every row.
QList<ReturnReason> ChequeLife::findReturnReasons(const QString& typed) {
    tv::Database& db = table_.database();
    const QString wanted = typed.trimmed();
    bool number = false;
    const int code = wanted.toInt(&number);
    QList<ReturnReason> found;
    for (const QVariantList& r :
         db.select("SELECT codigo, descricao, reapresenta FROM alinea ORDER BY codigo")) {
        const ReturnReason reason{r.at(0).toInt(), r.at(1).toString(),
                                  db.fromStorage(r.at(2), tv::FieldType::Boolean).toBool()};
        bool match = wanted.isEmpty() || (number && reason.codigo == code);
        if (!match && !number) {
            // Static, so it is compiled once. Descriptions are split on runs of non-word
            // characters, and each word is tested as a case-insensitive prefix.
            static const QRegularExpression words("[^\\w]+", QRegularExpression::UseUnicodePropertiesOption);
            for (const QString& word : reason.descricao.split(words, Qt::SkipEmptyParts))
                if (word.startsWith(wanted, Qt::CaseInsensitive))
                    match = true;
        }
        if (match)
            found << reason;
    }
    return found;
}

// Only the return reasons that the table marks so let a cheque be presented again.
QString ChequeLife::presentAgainRefusal(int lastAlinea) {
    // A cheque with no recorded return asks for alínea 0. When the table has no such row, the
    // refusal is the one without an alínea.
    const std::optional<ReturnReason> reason = returnReason(lastAlinea);
    if (reason && reason->reapresenta)
        return QString();
    return reason ? QString("O cheque foi devolvido pela alínea %1 (%2), que não permite reapresentá-lo !")
                        .arg(reason->codigo)
                        .arg(reason->descricao)
                  : QString("O cheque foi devolvido sem uma alínea da tabela do Banco Central: não pode ser "
                            "reapresentado !");
}

// Reads the table's buffered row without a lock or a re-read, so apply may still refuse what this
// allowed.
QString ChequeLife::whyNot(ChequeEventKind kind) {
    const Last last = lastEvent(table_.field("movimento").value());
    const Situation from =
        situationOf(table_.field("status").asString(), table_.field("bom").value(), last.kind);
    QString refused = refusal(kind, from);
    if (refused.isEmpty() && kind == Kind::PresentedAgain)
        refused = presentAgainRefusal(last.alinea);
    return refused;
}

// Runs before any transaction starts, so a missing account, supplier or alínea is refused without
// touching the database.
void ChequeLife::checkNeeds(const ChequeEvent& event) {
    switch (event.kind) {
    case Kind::Deposited:
    case Kind::PresentedAgain:
        if (event.destino.trimmed().isEmpty())
            throw ChequeEventRefused("Informe a conta bancária em que o cheque é depositado !");
        break;
    case Kind::HandedOver:
        if (event.destino.trimmed().isEmpty())
            throw ChequeEventRefused("Informe o fornecedor a quem o cheque é repassado !");
        break;
    case Kind::Returned:
        if (event.alinea <= 0)
            throw ChequeEventRefused("Informe a alínea da devolução !");
        break;
    default:
        break;
    }
}

// The date is in the database's storage form, as insertEvent writes it. The time is text.
EventMoment EventMoment::now(const tv::Database& db) {
    return {db.toStorage(QDate::currentDate(), tv::FieldType::Date),
            QTime::currentTime().toString("HH:mm:ss")};
}

// The alínea is written only for a return and the batch only when positive; otherwise both are
// null. The kind goes in as its one-character code, which kindOf reads back.
void ChequeLife::insertEvent(tv::Database& db, const QVariant& movimento, const ChequeEvent& event,
                             const QString& situacao, const EventMoment& when) {
    // Nothing typed is stored as null; a text is cut to its field's size.
    const auto orNull = [](const QString& text, int size) {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? QVariant() : QVariant(trimmed.left(size));
    };
    static const QString insert = QStringLiteral(
        "INSERT INTO ocorrencia (movimento, data, hora, quem, tipo, alinea, destino, destinocnpj, "
        "lote, situacao, obs) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    db.exec(insert,
            {movimento, when.data, when.hora, event.quem, QString(QChar::fromLatin1(char(event.kind))),
             event.kind == Kind::Returned ? QVariant(event.alinea) : QVariant(), orNull(event.destino, 60),
             orNull(event.destinoCnpj, 20), event.lote > 0 ? QVariant(event.lote) : QVariant(), situacao,
             orNull(event.obs, 100)});
}

ChequeSituation ChequeLife::apply(const ChequeEvent& event) {
    // Checks the inputs before the lock is taken.
    checkNeeds(event);
    const Rule& rule = ruleOf(event.kind);
    try {
        // From here, any throw leaves the scope without reaching the commit.
        tv::Transaction transaction(table_);
        tv::Database& db = table_.database();
        // The cheque's row, held until the commit: another workstation's event on it waits for this
        // one and then sees it.
        if (db.exec("UPDATE cheque SET status = status WHERE " + kChequeKey + " = ?", {table_.recordKey()}) ==
            0)
            throw tv::DbError("O cheque foi excluído por outra estação.", tv::DbFault::Vanished);
        // Reads the row again after the lock, so status, `bom` and movement are what other
        // workstations committed, not the list's buffer.
        table_.rereadCurrent();
        const QString status = table_.field("status").asString();
        const QVariant bom = table_.field("bom").value();
        const QVariant movimento = table_.field("movimento").value();
        const Last last = lastEvent(movimento);
        const Situation from = situationOf(status, bom, last.kind);
        const QString refused = refusal(event.kind, from);
        if (!refused.isEmpty())
            throw ChequeEventRefused(refused);

        // Stays 0 except for a return, so only a return's situation words carry the reason, e.g.
        // "Devolvido 11".
        int alinea = 0;
        if (event.kind == Kind::Returned) {
            const std::optional<ReturnReason> reason = returnReason(event.alinea);
            if (!reason)
                throw ChequeEventRefused(
                    QString("A alínea %1 não está na tabela de alíneas do Banco Central !")
                        .arg(event.alinea));
            alinea = reason->codigo;
        }
        if (event.kind == Kind::PresentedAgain) {
            // Uses the alínea of the cheque's last return, found under the lock.
            const QString notAgain = presentAgainRefusal(last.alinea);
            if (!notAgain.isEmpty())
                throw ChequeEventRefused(notAgain);
        }

        const QString newStatus = statusAfter(event.kind, status);
        const QVariant newBom = bomAfter(event.kind);
        // The new event is passed as the last kind, because it will be the newest row. For
        // example, Compensated from Deposited gives status "D" and `bom` true, so Compensated.
        const Situation to = situationOf(newStatus, newBom.isNull() ? bom : newBom, event.kind);
        // The record is put into editing before its fields are set, and posted before the event
        // row is written.
        table_.edit();
        // A cheque entered before the movement counter was kept gets its number with its first
        // event, which the history is tied by.
        const QVariant tie =
            movimento.isNull() ? QVariant(double(tv::drawCounter(db, "sistema", "movimento"))) : movimento;
        if (movimento.isNull())
            table_.field("movimento").setValue(tie);
        table_.field("status").setValue(newStatus);
        if (!newBom.isNull())
            table_.field("bom").setValue(newBom);
        table_.post();
        insertEvent(db, tie, event, situationWords(to, alinea), EventMoment::now(db));
        transaction.commit();
        return to;
    } catch (const tv::DbError& e) {
        // When the cheque has vanished, the list is refreshed. A failure there is swallowed so the
        // first error is the one reported.
        if (e.fault() == tv::DbFault::Vanished) {
            try {
                table_.refresh();
            } catch (const tv::DbError&) {
                // The connection itself is gone; the first error says why.
            }
        }
        throw tv::DbError(tv::failureText(rule.failure, e), e.fault());
    }
}

// Returns empty when the cheque has no movement number, because events are tied by it. Rows are in
// order of codigo, oldest first.
QList<ChequeEventRecord> ChequeLife::history() {
    tv::Database& db = table_.database();
    const QVariant movimento = table_.field("movimento").value();
    QList<ChequeEventRecord> events;
    if (movimento.isNull())
        return events;
    static const QString ofCheque =
        QStringLiteral("SELECT codigo, data, hora, quem, tipo, alinea, destino, destinocnpj, lote, situacao, "
                       "obs FROM ocorrencia WHERE movimento = ? ORDER BY codigo");
    // Read as the engine holds them: a history opens at every cheque the user looks at.
    db.each(ofCheque, {movimento}, [&events](const tv::RowReader& r) {
        ChequeEventRecord e;
        e.codigo = r.integer(0);
        e.data = r.date(1);
        e.hora = r.text(2);
        e.quem = int(r.integer(3));
        // An unknown stored type is shown as StatusSwitched.
        e.kind = kindOf(r.text(4)).value_or(Kind::StatusSwitched);
        e.alinea = int(r.integer(5));
        e.destino = r.text(6);
        e.destinoCnpj = r.text(7);
        e.lote = r.integer(8);
        e.situacao = r.text(9);
        e.obs = r.text(10);
        events << e;
    });
    return events;
}

// Uses the table's buffered row, with one query for the last event.
ChequeSituation ChequeLife::situation() {
    const QVariant movimento = table_.field("movimento").value();
    return situationOf(table_.field("status").asString(), table_.field("bom").value(),
                       lastEvent(movimento).kind);
}

// A reset, a close or an updated row can change any cheque's words, so the whole cache is dropped.
ChequeSituationColumn::ChequeSituationColumn(tv::Table& cheques, QObject* parent)
    : QObject(parent), table_(cheques) {
    const auto forget = [this] {
        lastWords_.clear();
    };
    connect(&table_, &tv::Table::reset, this, forget);
    connect(&table_, &tv::Table::closed, this, forget);
    connect(&table_, &tv::Table::rowUpdated, this, forget);
    // A row comes to the list when its cheque was written (a change or an event is a row taken out
    // and put back at its new place) or put back by a rollback: only that cheque's words may differ.
    // The others keep theirs, and a row taken out leaves nothing to read.
    connect(&table_, &tv::Table::rowInserted, this, [this](int row) {
        // When the new row has no key, the cached words cannot be tied to one cheque, so all of
        // them are dropped.
        if (const qint64 key = table_.recordKeyAt(row); key != 0)
            lastWords_.remove(key);
        else
            lastWords_.clear();
    });
}

// Rows without a movement number never touch the cache. A cached null, meaning no event found,
// also falls back to status and `bom` in listWords.
QString ChequeSituationColumn::text(int row) {
    const QVariant movimento = table_.valueAt(row, table_.field("movimento").index());
    const QString status = table_.textAt(row, table_.field("status").index());
    const QVariant bom = table_.valueAt(row, table_.field("bom").index());
    QVariant words;
    if (!movimento.isNull()) {
        const qint64 key = table_.recordKeyAt(row);
        if (!lastWords_.contains(key))
            readWordsFrom(row);
        words = lastWords_.value(key);
    }
    return ChequeLife::listWords(status, bom, words);
}

// The words of this row and of the rows after it that the list has read already (the rest of the
// page a grid paints from the top), each the situation of the cheque's last event. The statement
// always takes as many movement numbers, so that it is prepared once.
void ChequeSituationColumn::readWordsFrom(int row) {
    // The largest batch, and the fixed number of placeholders in the statement.
    constexpr int kRows = 32;
    const int movimentoField = table_.field("movimento").index();
    QHash<double, QList<qint64>> keysOf; // movement number -> the records that carry it
    QVariantList movements;
    const int end = std::min(table_.recordCount(), row + kRows);
    for (int r = row; r < end; ++r) {
        // The requested row is always read. Later rows are read only when the table already holds
        // them, so filling the batch never fetches more of the list.
        if (r != row && !table_.holdsRow(r))
            continue;
        const qint64 key = table_.recordKeyAt(r);
        // Rows whose words are already cached are skipped.
        if (lastWords_.contains(key))
            continue;
        const QVariant movimento = table_.valueAt(r, movimentoField);
        if (movimento.isNull())
            continue;
        // Several records may carry one movement number. They are grouped so that each number is
        // sent once and its words go to all of them.
        QList<qint64>& keys = keysOf[movimento.toDouble()];
        if (keys.isEmpty())
            movements << movimento;
        keys << key;
    }
    if (movements.isEmpty())
        return;
    QVariantList params = movements;
    // Pads with the first movement up to 32 parameters, so one statement text serves every batch.
    // The repeats do not change what IN matches.
    while (params.size() < kRows)
        params << movements.first();
    static const QString select =
        "SELECT movimento, situacao FROM ocorrencia WHERE codigo IN (SELECT max(codigo) FROM ocorrencia "
        "WHERE movimento IN (" +
        QStringList(kRows, QStringLiteral("?")).join(", ") + ") GROUP BY movimento)";
    QHash<double, QVariant> wordsOf;
    // For each movement, the row with the highest codigo is its last event, and its `situacao`
    // holds the words.
    for (const QVariantList& last : table_.database().select(select, params))
        wordsOf.insert(last.value(0).toDouble(), last.value(1));
    // Every collected key gets an entry, null when no event was found, so that row is not read
    // again until the cache is cleared.
    for (auto it = keysOf.cbegin(); it != keysOf.cend(); ++it)
        for (qint64 key : it.value())
            lastWords_.insert(key, wordsOf.value(it.key()));
}
