#include "util/cmc7.h"

#include <QRegularExpression>

namespace {

bool soDigitos(const QString& texto) {
    for (const QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

struct Linha {
    QString digitos; // null when the text is not a CMC-7 line
    bool gruposCertos = true;
};

// The digits of a text that has the form of a CMC-7 line.
Linha digitosDaLinha(const QString& texto) {
    // The reader's separators, each group's digits counted later, so that a digit the reader
    // missed is told as such instead of the line passing for a document number.
    static const QRegularExpression comSeparadores(QStringLiteral("^<([0-9]*)<([0-9]*)>([0-9]*):?$"));
    const QRegularExpressionMatch m = comSeparadores.match(texto);
    if (m.hasMatch())
        return {m.captured(1) + m.captured(2) + m.captured(3),
                m.capturedLength(1) == 8 && m.capturedLength(2) == 10 && m.capturedLength(3) == 12};
    QString digitos = texto;
    digitos.remove(u' ');
    if (digitos.size() == 30 && soDigitos(digitos))
        return {digitos};
    return {};
}

} // namespace

bool podesercmc7(const QString& texto) {
    if (texto.size() > kTamanhoLinhaCmc7)
        return false;
    const bool leitor = texto.trimmed().startsWith(u'<');
    for (const QChar c : texto) {
        const bool digito = c >= u'0' && c <= u'9';
        const bool separador = c == u'<' || c == u'>' || c == u':';
        if (!digito && c != u' ' && !(leitor && separador))
            return false;
    }
    return true;
}

int digitocmc7(const QString& digitos) {
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        const int produto = (digitos[i].unicode() - u'0') * peso;
        soma += produto / 10 + produto % 10;
        peso = 3 - peso;
    }
    return (10 - soma % 10) % 10;
}

LeituraCmc7 lecmc7(const QString& texto) {
    LeituraCmc7 leitura;
    const Linha linha = digitosDaLinha(texto.trimmed());
    const QString& digitos = linha.digitos;
    if (digitos.isNull())
        return leitura;
    leitura.reconhecida = true;
    if (digitos.size() != 30) {
        leitura.erro =
            QStringLiteral("CMC-7 inválido: a linha lida tem %1 dígitos, e não 30 !").arg(digitos.size());
        return leitura;
    }
    if (!linha.gruposCertos) {
        leitura.erro = QStringLiteral("CMC-7 inválido: os grupos da linha lida não têm 8, 10 e 12 dígitos !");
        return leitura;
    }
    const auto confere = [&](qsizetype digito, qsizetype inicio, qsizetype tamanho) {
        return digitocmc7(digitos.mid(inicio, tamanho)) == digitos[digito].unicode() - u'0';
    };
    // Each group named by the digits its check digit guards.
    const struct {
        int grupo;
        bool certo;
    } verificacoes[] = {{1, confere(18, 0, 7)}, {2, confere(7, 8, 10)}, {3, confere(29, 19, 10)}};
    for (const auto& v : verificacoes) {
        if (!v.certo) {
            leitura.erro =
                QStringLiteral("CMC-7 inválido: o %1º grupo não confere com o seu dígito verificador !")
                    .arg(v.grupo);
            return leitura;
        }
    }
    leitura.valida = true;
    leitura.campos = {digitos.mid(0, 3),
                      digitos.mid(3, 4),
                      digitos.mid(8, 3),
                      digitos.mid(11, 6),
                      digitos.mid(17, 1),
                      digitos.mid(19, 10),
                      digitos};
    return leitura;
}
