#pragma once

#include "tools/randompeople.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tv::admin {

struct Bank {
    int code = 0;
    QString name;
};

// A client row with the fields the business fills in; the others stay null.
struct ClientRow {
    qint64 codigo = 0;
    QString id, nome, endereco, numero, complemento, bairro, cep, idcidade, cidade, uf, fone, email, contato;
    QString cnpj, ie, im, pai, mae, referencia, fantasia, obs, profissao, conjuge, naturalidade;
    QDate dtnascim, datacadastro;
    double limite = 0;
    bool limitar = false, cliente = true, fornecedor = false, bloqueio = false, alerta = false, marca = false;

    static const QStringList& columns();
    QVariantList values() const; // in the order of columns()
};

// A cheque row; the nullable fields are QVariants so that a value may be left null.
struct ChequeRow {
    QString cnpj, ie, nome, endereco, bairro, cidade;
    QVariant codigo; // the responsible client, or null
    QDate data, vencimento;
    QString descricao, documento;
    QVariant valor; // null: the amount was never typed in
    QString banco;
    double movimento = 0;
    QString fone;
    QVariant bom; // null or Boolean
    QString conta, agencia;
    QVariant codigobanco;
    QString status;

    static const QStringList& columns();
    QVariantList values() const; // in the order of columns()
};

// Both makers take the shop's own town as the first of `cities`; an empty list stands for a few
// large cities.
class ClientRowMaker {
public:
    ClientRowMaker(RandomPeople& people, QList<City> cities, QDate today);
    ClientRow make(qint64 code);

private:
    const City& city();

    RandomPeople& people_;
    QList<City> cities_;
    QDate today_;
};

// Cheques of a shop: most holders come back with further cheques of the same account, values are
// mostly small, most cheques fall due within a few weeks of issue, and old ones are deposited.
class ChequeRowMaker {
public:
    ChequeRowMaker(RandomPeople& people, QList<City> cities, QList<Bank> banks, QDate today);

    // The clients that cheques are charged to; an empty list leaves `codigo` null.
    void setClientCodes(QList<qint64> codes) { clientCodes_ = std::move(codes); }
    // Issue dates are drawn from this range (default: the last three years).
    void setIssueDates(const QDate& first, const QDate& last);

    ChequeRow make(double movimento);

private:
    struct Holder {
        QString cnpj, ie, nome, endereco, bairro, cidade, fone, agencia, conta;
        Bank bank;
        QSet<int> numbers; // the cheque numbers of this account given out so far
    };
    Holder& holder();
    Holder newHolder();
    const Bank& bank();
    QVariant value();

    RandomPeople& people_;
    QList<City> cities_;
    QList<Bank> banks_;
    QList<Bank> commonBanks_;
    QList<qint64> clientCodes_;
    QList<Holder> holders_;
    QDate today_, firstIssue_, lastIssue_;
};

} // namespace tv::admin
