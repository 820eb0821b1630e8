#include "tools/randompeople.h"

#include "tools/documentnumbers.h"

#include <QStringList>

namespace tv::admin {

namespace {

const QStringList maleNames{
    "JOSE",    "JOAO",     "ANTONIO",   "FRANCISCO", "CARLOS",  "PAULO",   "PEDRO",    "LUCAS",
    "LUIZ",    "MARCOS",   "LUIS",      "GABRIEL",   "RAFAEL",  "DANIEL",  "MARCELO",  "BRUNO",
    "EDUARDO", "FELIPE",   "RAIMUNDO",  "RODRIGO",   "MANOEL",  "MATEUS",  "ANDRE",    "FERNANDO",
    "FABIO",   "LEONARDO", "GUSTAVO",   "GUILHERME", "LEANDRO", "TIAGO",   "ANDERSON", "RICARDO",
    "MARCIO",  "JORGE",    "SEBASTIAO", "ALEXANDRE", "ROBERTO", "EDSON",   "DIEGO",    "VITOR",
    "SERGIO",  "CLAUDIO",  "MATHEUS",   "THIAGO",    "GERALDO", "ADRIANO", "LUCIANO",  "JULIO",
    "RENATO",  "ALEX",     "VINICIUS",  "ROGERIO",   "SAMUEL",  "RONALDO", "MARIO",    "FLAVIO",
    "DOUGLAS", "IGOR",     "DAVI",      "OTAVIO"};

const QStringList femaleNames{
    "MARIA",    "ANA",       "FRANCISCA",  "ANTONIA",   "ADRIANA",  "JULIANA",   "MARCIA",    "FERNANDA",
    "PATRICIA", "ALINE",     "SANDRA",     "CAMILA",    "AMANDA",   "BRUNA",     "JESSICA",   "LETICIA",
    "JULIA",    "LUCIANA",   "VANESSA",    "MARIANA",   "GABRIELA", "VERA",      "VITORIA",   "LARISSA",
    "CLAUDIA",  "BEATRIZ",   "LUANA",      "RITA",      "SONIA",    "RENATA",    "ELIANE",    "JOSEFA",
    "SIMONE",   "NATALIA",   "CRISTIANE",  "CARLA",     "DEBORA",   "ROSANGELA", "JAQUELINE", "ROSA",
    "DANIELA",  "APARECIDA", "MARLENE",    "TEREZINHA", "RAIMUNDA", "ANDREIA",   "FABIANA",   "LUCIA",
    "RAQUEL",   "ANGELA",    "RAFAELA",    "JOANA",     "LUZIA",    "ELAINE",    "DANIELE",   "REGINA",
    "DAIANE",   "SUELI",     "ALESSANDRA", "ISABEL"};

const QStringList surnames{
    "SILVA",       "SANTOS",    "OLIVEIRA", "SOUZA",   "RODRIGUES", "FERREIRA",  "ALVES",      "PEREIRA",
    "LIMA",        "GOMES",     "COSTA",    "RIBEIRO", "MARTINS",   "CARVALHO",  "ALMEIDA",    "LOPES",
    "SOARES",      "FERNANDES", "VIEIRA",   "BARBOSA", "ROCHA",     "DIAS",      "NASCIMENTO", "ANDRADE",
    "MOREIRA",     "NUNES",     "MARQUES",  "MACHADO", "MENDES",    "FREITAS",   "CARDOSO",    "RAMOS",
    "GONCALVES",   "SANTANA",   "TEIXEIRA", "ARAUJO",  "PINTO",     "MOURA",     "CAVALCANTI", "MONTEIRO",
    "BATISTA",     "CAMPOS",    "MIRANDA",  "CORREIA", "CUNHA",     "REIS",      "BORGES",     "FONSECA",
    "PIRES",       "AZEVEDO",   "BEZERRA",  "XAVIER",  "MEDEIROS",  "GUIMARAES", "MOTA",       "QUEIROZ",
    "BRAGA",       "NOGUEIRA",  "FARIAS",   "SALES",   "TAVARES",   "RESENDE",   "PRADO",      "CASTRO",
    "VASCONCELOS", "SIQUEIRA",  "AGUIAR",   "BRITO",   "MACEDO",    "PACHECO",   "LEITE",      "VIANA"};

const QStringList streetTypes{"RUA", "RUA", "RUA", "AVENIDA", "AVENIDA", "TRAVESSA", "ALAMEDA", "PRACA"};

const QStringList streetNames{"DAS FLORES",
                              "SETE DE SETEMBRO",
                              "QUINZE DE NOVEMBRO",
                              "TIRADENTES",
                              "SANTOS DUMONT",
                              "DOM PEDRO II",
                              "GETULIO VARGAS",
                              "RIO BRANCO",
                              "JOAO PESSOA",
                              "DUQUE DE CAXIAS",
                              "BARAO DO RIO BRANCO",
                              "DAS PALMEIRAS",
                              "SAO PAULO",
                              "MINAS GERAIS",
                              "BAHIA",
                              "DOS ANDRADAS",
                              "MARECHAL DEODORO",
                              "FLORIANO PEIXOTO",
                              "JOSE BONIFACIO",
                              "CASTRO ALVES",
                              "RUI BARBOSA",
                              "PRESIDENTE VARGAS",
                              "BRASIL",
                              "DOS EXPEDICIONARIOS",
                              "DAS ACACIAS",
                              "DOS IPES",
                              "DAS MANGUEIRAS",
                              "SANTA CATARINA",
                              "PARANA",
                              "GOIAS",
                              "SAO JOSE",
                              "SAO SEBASTIAO",
                              "NOSSA SENHORA APARECIDA",
                              "CORONEL ANTONIO ALVES",
                              "DOS BANDEIRANTES",
                              "JUSCELINO KUBITSCHEK",
                              "PAU BRASIL",
                              "DAS AMERICAS",
                              "CEARA",
                              "DO COMERCIO"};

const QStringList districts{"CENTRO",
                            "JARDIM AMERICA",
                            "VILA NOVA",
                            "SANTA MONICA",
                            "BELA VISTA",
                            "SAO JOSE",
                            "JARDIM EUROPA",
                            "BOA VISTA",
                            "SANTO ANTONIO",
                            "VILA SANTA RITA",
                            "PLANALTO",
                            "INDUSTRIAL",
                            "JARDIM DAS PALMEIRAS",
                            "CIDADE JARDIM",
                            "NOSSA SENHORA DAS GRACAS",
                            "PRESIDENTE ROOSEVELT",
                            "LAGOINHA",
                            "TIBERY",
                            "BRASIL",
                            "OSVALDO REZENDE",
                            "MARTINS",
                            "FUNDINHO",
                            "SARAIVA",
                            "CAZECA",
                            "APARECIDA",
                            "SAO JORGE",
                            "JARDIM BRASILIA",
                            "MORADA NOVA",
                            "PANORAMA",
                            "SHOPPING PARK"};

const QStringList professions{"COMERCIANTE", "MOTORISTA",        "PROFESSOR",    "PEDREIRO",    "ELETRICISTA",
                              "AGRICULTOR",  "ENFERMEIRA",       "VENDEDOR",     "MECANICO",    "AUTONOMO",
                              "APOSENTADO",  "SERVIDOR PUBLICO", "CAMINHONEIRO", "COZINHEIRA",  "ADVOGADO",
                              "CONTADOR",    "ENGENHEIRO",       "MARCENEIRO",   "PINTOR",      "COSTUREIRA",
                              "PECUARISTA",  "EMPRESARIO",       "ESTUDANTE",    "CABELEIREIRA"};

const QStringList businessWords{"COMERCIAL",   "DISTRIBUIDORA", "MATERIAIS DE CONSTRUCAO",
                                "AUTO PECAS",  "SUPERMERCADO",  "PADARIA",
                                "TRANSPORTES", "AGROPECUARIA",  "MADEIREIRA",
                                "FARMACIA",    "CONFECCOES",    "LOJA",
                                "MERCEARIA",   "FERRAGENS",     "CONSTRUTORA",
                                "ACOUGUE",     "DROGARIA",      "PAPELARIA"};

const QStringList companySuffixes{"LTDA", "LTDA", "ME", "EIRELI", "S.A.", "EPP"};

const QStringList mailHosts{"GMAIL.COM",  "HOTMAIL.COM", "YAHOO.COM.BR",
                            "UOL.COM.BR", "OUTLOOK.COM", "BOL.COM.BR"};

const QStringList areaCodes{"34", "34", "34", "11", "31", "62", "64", "16", "21", "41", "61", "35"};

} // namespace

QString RandomPeople::digits(int count) {
    QString s(count, '0');
    for (int i = 0; i < count; ++i)
        s[i] = QChar('0' + below(10));
    return s;
}

QString RandomPeople::firstName() {
    return chance(0.5) ? pick(maleNames) : pick(femaleNames);
}

QString RandomPeople::surname() {
    return pick(surnames);
}

QString RandomPeople::personName() {
    const bool male = chance(0.5);
    QString name = male ? pick(maleNames) : pick(femaleNames);
    if (chance(0.35))
        name += ' ' + (male ? pick(maleNames) : pick(femaleNames));
    if (chance(0.2))
        name += chance(0.5) ? " DE" : " DA";
    name += ' ' + surname();
    name += ' ' + surname();
    if (chance(0.25))
        name += ' ' + surname();
    return name;
}

QString RandomPeople::companyName() {
    return QString("%1 %2 %3").arg(pick(businessWords), surname(), pick(companySuffixes));
}

QString RandomPeople::street() {
    return pick(streetTypes) + ' ' + pick(streetNames);
}

QString RandomPeople::houseNumber() {
    return chance(0.05) ? QString("S/N") : QString::number(1 + below(3500));
}

QString RandomPeople::district() {
    return pick(districts);
}

QString RandomPeople::profession() {
    return pick(professions);
}

QString RandomPeople::cep() {
    const QString d = digits(8);
    return d.left(5) + '-' + d.mid(5);
}

QString RandomPeople::phone() {
    const QString lead = chance(0.5) ? QString("3") : QString("9");
    return pick(areaCodes) + lead + digits(7);
}

QString RandomPeople::cpf() {
    const QString base = digits(9);
    return formatCpf(base + cpfCheckDigits(base));
}

QString RandomPeople::cnpj() {
    const QString base = digits(8) + "0001";
    return formatCnpj(base + cnpjCheckDigits(base));
}

QString RandomPeople::rg(const QString& uf) {
    const QString d = digits(8);
    return QString("%1-%2.%3.%4").arg(uf, d.left(2), d.mid(2, 3), d.mid(5));
}

QString RandomPeople::stateRegistration() {
    return digits(13);
}

QString RandomPeople::email(const QString& name) {
    const QStringList words = name.split(' ', Qt::SkipEmptyParts);
    QString user = words.value(0) + '.' + words.value(words.size() - 1);
    if (chance(0.5))
        user += QString::number(below(100));
    return (user + '@' + pick(mailHosts)).toLower().left(40);
}

QDate RandomPeople::dateBetween(const QDate& first, const QDate& last) {
    const qint64 span = first.daysTo(last);
    return span <= 0 ? first : first.addDays(qint64(random_.bounded(quint64(span) + 1)));
}

const QList<City>& fallbackCities() {
    static const QList<City> cities{{"3170206", "MG", "UBERLANDIA"},     {"3106200", "MG", "BELO HORIZONTE"},
                                    {"3550308", "SP", "SAO PAULO"},      {"3509502", "SP", "CAMPINAS"},
                                    {"3304557", "RJ", "RIO DE JANEIRO"}, {"4106902", "PR", "CURITIBA"},
                                    {"4314902", "RS", "PORTO ALEGRE"},   {"2927408", "BA", "SALVADOR"},
                                    {"2611606", "PE", "RECIFE"},         {"2304400", "CE", "FORTALEZA"},
                                    {"5208707", "GO", "GOIANIA"},        {"5300108", "DF", "BRASILIA"}};
    return cities;
}

} // namespace tv::admin
