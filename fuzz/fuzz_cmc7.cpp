// Feeds arbitrary text (what a reader or a person may type into the cheque form's first box) to
// the CMC-7 reader and checks what must hold for every line it accepts or refuses. A broken
// invariant aborts, so the fuzzer keeps the input.

#include "util/cmc7.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

bool asciiDigits(const QString& text) {
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Modulo 10, written out again: weights 2 and 1 from the right, digits of the products added.
int checkDigit(const QString& digits) {
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int weight = (digits.size() - i) % 2 == 1 ? 2 : 1;
        const int product = (digits[i].unicode() - u'0') * weight;
        sum += product > 9 ? product - 9 : product;
    }
    return (10 - sum % 10) % 10;
}

void checkLine(const QString& text) {
    const LeituraCmc7 l = lecmc7(text);
    require(l.reconhecida || (!l.valida && l.erro.isEmpty()));
    require(l.valida == (l.reconhecida && l.erro.isEmpty()));
    if (!l.valida) {
        require(l.campos.digitos.isEmpty() && l.campos.banco.isEmpty() && l.campos.conta.isEmpty());
        return;
    }
    const Cmc7& c = l.campos;
    require(c.digitos.size() == 30 && asciiDigits(c.digitos));
    require(c.banco + c.agencia == c.digitos.left(7));
    require(c.compensacao + c.numero + c.tipificacao == c.digitos.mid(8, 10));
    require(c.conta == c.digitos.mid(19, 10));
    require(checkDigit(c.digitos.left(7)) == c.digitos[18].unicode() - u'0');
    require(checkDigit(c.digitos.mid(8, 10)) == c.digitos[7].unicode() - u'0');
    require(checkDigit(c.digitos.mid(19, 10)) == c.digitos[29].unicode() - u'0');
    // Every digit of the line comes from the text, in its order.
    QString fromText;
    for (const QChar ch : text)
        if (ch >= u'0' && ch <= u'9')
            fromText += ch;
    require(fromText == c.digitos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkLine(text);
    return 0;
}
