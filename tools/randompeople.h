#pragma once

#include <QDate>
#include <QList>
#include <QRandomGenerator>
#include <QString>

namespace tv::admin {

// A city as the cities table holds it.
struct City {
    QString id; // IBGE code, 7 digits
    QString uf;
    QString name;
};

// Brazilian-looking personal and business data, drawn from word lists with a seeded generator so
// that the same seed gives the same data. Texts are upper-case without accents, as the register's
// users type them.
class RandomPeople {
public:
    explicit RandomPeople(quint32 seed) : random_(seed) {}

    QRandomGenerator& random() { return random_; }
    int below(int bound) { return int(random_.bounded(bound)); }
    bool chance(double probability) { return random_.generateDouble() < probability; }
    template <typename T> const T& pick(const QList<T>& list) { return list.at(below(int(list.size()))); }

    QString personName(); // first name(s) and two or three surnames
    QString firstName();
    QString surname();
    QString companyName(); // a trade name with a legal suffix
    QString street();      // "RUA ..." without the house number
    QString houseNumber();
    QString district();
    QString profession();
    QString cep();   // "00000-000"
    QString phone(); // 10 digits: area code and a landline or short mobile number
    QString cpf();   // formatted, valid check digits
    QString cnpj();  // formatted, valid check digits
    QString rg(const QString& uf);
    QString stateRegistration();
    QString email(const QString& name);
    QDate dateBetween(const QDate& first, const QDate& last);

private:
    QString digits(int count);

    QRandomGenerator random_;
};

// A few large cities, for databases whose cities table is still empty.
const QList<City>& fallbackCities();

} // namespace tv::admin
