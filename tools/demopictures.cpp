/*
 * Draws the demo's pictures with QPainter and the dot-matrix lettering, so no font is needed. The
 * pictures are the shop logo and a cheque face built from a ChequeFace. chequePicture paints a
 * wavy background and lays out, in order, the boxes along the top, the amount in words on two
 * padded lines, the payee, the place and date, the bank badge, a signature seeded by the holder's
 * name, and a magnetic line. amountInWords spells amounts through belowMillion and belowThousand
 * and falls back to figures when out of range. pictureBytes turns any image into the PNG bytes
 * that are stored.
 */
#include "tools/demopictures.h"

#include "tools/dotlettering.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QStringList>
#include <QtMath>

namespace tv::admin {

namespace {

const QColor ink(20, 30, 70);
const QColor printed(35, 35, 35);

// Spells 0 to 999 in Portuguese, with the parts joined by " E ". For example, 115 takes
// hundreds[1] "CENTO", then rest 15 < 20 takes units[15], giving "CENTO E QUINZE". Exactly 100 is
// "CEM", but 101 to 199 use "CENTO". Zero gives an empty string, which callers avoid by testing
// for it first.
QString belowThousand(int n) {
    static const char* const units[] = {"",       "UM",        "DOIS",      "TRES",    "QUATRO",
                                        "CINCO",  "SEIS",      "SETE",      "OITO",    "NOVE",
                                        "DEZ",    "ONZE",      "DOZE",      "TREZE",   "QUATORZE",
                                        "QUINZE", "DEZESSEIS", "DEZESSETE", "DEZOITO", "DEZENOVE"};
    static const char* const tens[] = {"",          "",         "VINTE",   "TRINTA",  "QUARENTA",
                                       "CINQUENTA", "SESSENTA", "SETENTA", "OITENTA", "NOVENTA"};
    static const char* const hundreds[] = {
        "",           "CENTO",      "DUZENTOS",   "TREZENTOS",  "QUATROCENTOS",
        "QUINHENTOS", "SEISCENTOS", "SETECENTOS", "OITOCENTOS", "NOVECENTOS"};
    if (n == 100)
        return QStringLiteral("CEM");
    QStringList parts;
    if (n >= 100)
        parts << QString::fromLatin1(hundreds[n / 100]);
    const int rest = n % 100;
    // From 20 up, the tens word comes first and then any unit, so 47 gives "QUARENTA E SETE" and
    // 40 gives only "QUARENTA".
    if (rest >= 20) {
        parts << QString::fromLatin1(tens[rest / 10]);
        if (rest % 10)
            parts << QString::fromLatin1(units[rest % 10]);
    } else if (rest > 0) {
        parts << QString::fromLatin1(units[rest]);
    }
    return parts.join(QStringLiteral(" E "));
}

QString belowMillion(int n) {
    if (n < 1000)
        return belowThousand(n);
    // Splits at the thousand. One thousand is plain "MIL", not "UM MIL". For 2500, the head is
    // "DOIS MIL" and the rest 500 is a whole hundred, so the result is "DOIS MIL E QUINHENTOS".
    // For 1250, the rest 250 is neither below 100 nor a whole hundred, so the result is "MIL
    // DUZENTOS E CINQUENTA".
    const int thousands = n / 1000, rest = n % 1000;
    const QString head =
        thousands == 1 ? QStringLiteral("MIL") : belowThousand(thousands) + QStringLiteral(" MIL");
    if (rest == 0)
        return head;
    // "E" joins a last group below one hundred or of whole hundreds: "MIL E DUZENTOS".
    return head + (rest < 100 || rest % 100 == 0 ? QStringLiteral(" E ") : QStringLiteral(" ")) +
           belowThousand(rest);
}

QString monthName(int month) {
    static const char* const names[] = {"JANEIRO",  "FEVEREIRO", "MARCO",    "ABRIL",
                                        "MAIO",     "JUNHO",     "JULHO",    "AGOSTO",
                                        "SETEMBRO", "OUTUBRO",   "NOVEMBRO", "DEZEMBRO"};
    // The bound keeps an out-of-range month inside the table: 0 becomes JANEIRO and 13 becomes
    // DEZEMBRO.
    return QString::fromLatin1(names[qBound(1, month, 12) - 1]);
}

// Brazilian figures, with dots between thousands and a comma before the two-digit cents. For
// example, 123456789 cents gives "1.234.567,89".
QString figures(qint64 cents) {
    QString whole = QString::number(cents / 100);
    // Dots are inserted from the right in steps of three. The loop stops before position 0, so
    // "123" gets no dot and "1234567" becomes "1.234.567".
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char('.'));
    return whole + QLatin1Char(',') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// Words that fit a width, the rest on the next line.
QStringList wrap(const QString& text, const DotLettering& letters, double width) {
    // Starts with one empty line. Text with no words therefore returns a single empty string, not
    // an empty list.
    QStringList lines{QString()};
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = lines.last().isEmpty() ? word : lines.last() + QLatin1Char(' ') + word;
        // A word goes on the current line if it still fits. It also goes there if the line is
        // empty, so a word wider than the width takes a line of its own instead of being lost.
        if (letters.width(longer) <= width || lines.last().isEmpty())
            lines.last() = longer;
        else
            lines << word;
    }
    return lines;
}

// The fine wavy lines printed under a cheque's text.
void safetyBackground(QPainter& p, const QRectF& area) {
    p.fillRect(area, QColor(224, 238, 236));
    // Save and restore undo the clip and the antialiasing change, so the rest of the cheque is
    // drawn antialiased and unclipped.
    p.save();
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing, false); // crisp lines keep the stored picture small
    p.setPen(QPen(QColor(190, 214, 212), 1.2));
    // The lines start 20 above and end 20 below the area, and the wave swings up to 9 pixels
    // either way, so the edges are covered too. The clip trims the overhang.
    for (double y = area.top() - 20; y < area.bottom() + 20; y += 14) {
        QPainterPath wave(QPointF(area.left(), y));
        for (double x = area.left(); x <= area.right(); x += 8)
            wave.lineTo(x, y + 6 * qSin(x / 37.0) + 3 * qSin(x / 11.0 + y));
        p.drawPath(wave);
    }
    p.restore();
}

// Puts the caption small at the top left and the value larger, centred near the bottom. The
// half-transparent white fill lets the wavy background show through. The pen and brush stay set on
// the painter afterwards.
void labelledBox(QPainter& p, const QRectF& box, const QString& caption, const QString& value) {
    const DotLettering small(1.6), large(2.6);
    p.setPen(QPen(QColor(90, 110, 120), 1.5));
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawRect(box);
    small.draw(p, box.topLeft() + QPointF(5, 5), caption, QColor(70, 90, 100));
    large.drawCentred(p, box.center().x(), box.bottom() - large.height() - 7, value, printed);
}

// A name signed quickly: a large first letter, then loops of varying height along the line, and a
// stroke under it; seeded by the name, so each holder signs alike.
void signature(QPainter& p, const QRectF& line, const QString& holder) {
    // Seeding with the name's hash gives the same sequence of random steps, and so the same
    // strokes, every time a holder's signature is drawn.
    QRandomGenerator random(qHash(holder));
    const double base = line.top() - 14;
    double x = line.left() + 20;
    QPainterPath path(QPointF(x, base));
    path.cubicTo(x + 10, base - 70, x + 40, base - 60, x + 22, base - 8);
    x += 30;
    // The loops end between 60% and 90% of the line's width.
    const double end = line.left() + line.width() * (0.6 + random.bounded(0.3));
    while (x < end) {
        const double step = 10 + random.bounded(18);
        // About one loop in four, when bounded(4) gives 0, rises up to 46 pixels instead of up to
        // 24, which makes the tall letters.
        const double rise = 6 + random.bounded(random.bounded(4) == 0 ? 40 : 18);
        path.cubicTo(x + step * 0.2, base - rise, x + step * 0.9, base - rise, x + step * 0.5, base);
        path.cubicTo(x + step * 0.4, base + 4, x + step * 0.8, base + 2, x + step, base - 2);
        x += step;
    }
    // Moves without drawing, then draws the flourish from 40 pixels in to 20 past the last loop.
    path.moveTo(line.left() + 40, base + 10);
    path.cubicTo(line.left() + 120, base + 2, x - 60, base + 16, x + 20, base - 6);
    p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

} // namespace

// Only 0 to 99,999,999 cents are spelled; anything else goes to figures. For 250050 cents, the
// reais part 2500 becomes "DOIS MIL E QUINHENTOS REAIS" and the 50 cents become "CINQUENTA
// CENTAVOS", joined by " E ". Zero cents gives "ZERO REAIS", and 100 cents gives the singular "UM
// REAL".
QString amountInWords(qint64 cents) {
    if (cents < 0 || cents >= 100000000)
        return figures(cents);
    const int reais = int(cents / 100), centavos = int(cents % 100);
    QStringList parts;
    if (reais > 0)
        parts << belowMillion(reais) + (reais == 1 ? QStringLiteral(" REAL") : QStringLiteral(" REAIS"));
    if (centavos > 0)
        parts << belowThousand(centavos) +
                     (centavos == 1 ? QStringLiteral(" CENTAVO") : QStringLiteral(" CENTAVOS"));
    return parts.isEmpty() ? QStringLiteral("ZERO REAIS") : parts.join(QStringLiteral(" E "));
}

// A fixed 384 x 302 picture: a rounded border, a pale circle centred at (192, 104), two tools
// crossed over it, and two lines of lettering below.
QImage shopLogo() {
    QImage logo(384, 302, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(25, 60, 120), steel(150, 158, 168), wood(150, 95, 45);

    p.setPen(QPen(blue, 6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(6, 6, 372, 290), 26, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(232, 238, 248));
    p.drawEllipse(QPointF(192, 104), 78, 78);

    // A hammer and a wrench, crossed.
    p.save();
    // Translating to the circle's centre before rotating makes each tool turn about that centre.
    // Save and restore clear the transform before the second tool turns the other way.
    p.translate(192, 104);
    p.rotate(-40);
    p.setBrush(wood);
    p.drawRoundedRect(QRectF(-7, -40, 14, 105), 5, 5);
    p.setBrush(steel);
    p.drawRoundedRect(QRectF(-34, -62, 68, 26), 4, 4);
    p.restore();
    p.save();
    p.translate(192, 104);
    p.rotate(40);
    p.setBrush(steel);
    p.drawRoundedRect(QRectF(-8, -45, 16, 110), 6, 6);
    p.drawEllipse(QPointF(0, -55), 22, 22);
    // A rectangle in the circle's colour painted over the round head cuts the open jaw of the
    // wrench.
    p.setBrush(QColor(232, 238, 248));
    p.drawRect(QRectF(-8, -80, 16, 28));
    p.restore();

    const DotLettering name(6), trade(3.4);
    trade.drawCentred(p, 192, 192, QStringLiteral("FERRAGENS"), blue);
    name.drawCentred(p, 192, 226, QStringLiteral("SAO JORGE"), QColor(190, 40, 40));
    return logo;
}

QImage chequePicture(const ChequeFace& face) {
    const QSizeF size(1160, 400);
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The paper sits 8 pixels inside the image on every side.
    const QRectF paper(8, 8, size.width() - 16, size.height() - 16);
    safetyBackground(p, paper);
    p.setPen(QPen(QColor(120, 150, 150), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(paper);

    const DotLettering small(1.8), text(2.6), big(4);
    // The boxes along the top, as every Brazilian cheque has them.
    const struct {
        const char* caption;
        QString value;
        double width;
    } boxes[] = {{"COMP", QStringLiteral("018"), 70},
                 {"BANCO", QStringLiteral("%1").arg(face.bankCode, 3, 10, QLatin1Char('0')), 80},
                 {"AGENCIA", face.agency, 110},
                 {"C1", QString::number(face.bankCode % 10), 40},
                 {"CONTA", face.account, 170},
                 {"C2", QString::number(face.number.size() % 10), 40},
                 {"SERIE", QStringLiteral("AA"), 70},
                 {"CHEQUE N.", face.number, 150},
                 {"C3", QString::number(face.cents % 10), 40}};
    double x = 24;
    for (const auto& box : boxes) {
        labelledBox(p, QRectF(x, 22, box.width, 52), QString::fromLatin1(box.caption), box.value);
        x += box.width + 6;
    }
    // The R$ box starts 10 pixels after the last box and takes the remaining width up to 16 pixels
    // before the paper's right edge.
    labelledBox(p, QRectF(x + 10, 22, paper.right() - x - 26, 52), QStringLiteral("R$"),
                QStringLiteral("***") + figures(face.cents) + QStringLiteral("***"));

    // The amount in words on its lines, the rest of the last line filled in so nothing can be added.
    small.draw(p, QPointF(24, 92), QStringLiteral("PAGUE POR ESTE CHEQUE A QUANTIA DE"), QColor(70, 90, 100));
    const double lineWidth = paper.right() - 48;
    // Wrapping 20 pixels narrower than the ruled line leaves room for the 10-pixel indent at x =
    // 34.
    const QStringList words = wrap(amountInWords(face.cents), text, lineWidth - 20);
    double y = 112;
    // Only two lines are drawn. value() gives an empty string when the words fit on one line, and
    // that second line is then filled with asterisks alone. Any third wrapped line is not drawn.
    for (qsizetype i = 0; i < 2; ++i) {
        QString line = words.value(i);
        // Adds " *" while it still fits. An empty line gets a bare "*" first, so it does not begin
        // with a space.
        while (text.width(line + QStringLiteral(" *")) <= lineWidth - 20)
            line += line.isEmpty() ? QStringLiteral("*") : QStringLiteral(" *");
        text.draw(p, QPointF(34, y), line, ink);
        p.fillRect(QRectF(24, y + text.height() + 4, lineWidth, 1.5), QColor(90, 110, 120));
        y += 34;
    }
    small.draw(p, QPointF(24, y + 4), QStringLiteral("A"), QColor(70, 90, 100));
    text.draw(p, QPointF(44, y), face.payee, ink);
    small.draw(p, QPointF(paper.right() - 24 - small.width(QStringLiteral("OU A SUA ORDEM")), y + 4),
               QStringLiteral("OU A SUA ORDEM"), QColor(70, 90, 100));
    p.fillRect(QRectF(24, y + text.height() + 4, lineWidth, 1.5), QColor(90, 110, 120));

    // Reads, for example, "CITY, 05 DE MARCO DE 2024", with the day padded to two digits.
    const QString place = QStringLiteral("%1, %2 DE %3 DE %4")
                              .arg(face.city)
                              .arg(face.date.day(), 2, 10, QLatin1Char('0'))
                              .arg(monthName(face.date.month()))
                              .arg(face.date.year());
    text.draw(p, QPointF(paper.right() - 24 - text.width(place), y + 40), place, ink);

    // The bank at the bottom left, the holder's signature at the bottom right.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 140));
    p.drawEllipse(QPointF(60, 292), 30, 30);
    // Keeping bankCode % 1000 limits the badge to three digits. Subtracting half the text height
    // centres it vertically on the circle at y = 292.
    text.drawCentred(p, 60, 292 - text.height() / 2, QString::number(face.bankCode % 1000), Qt::white);
    big.draw(p, QPointF(102, 278), face.bank, QColor(30, 90, 140));
    // The signature line is 396 pixels wide and ends 24 pixels before the paper's right edge. The
    // strokes are drawn first, so the line is painted over them.
    const QRectF line(paper.right() - 420, 304, 396, 2);
    signature(p, line, face.holder);
    p.fillRect(line, QColor(90, 110, 120));
    small.drawCentred(p, line.center().x(), 314, face.holder, printed);
    small.drawCentred(p, line.center().x(), 332, QStringLiteral("CPF/CNPJ ") + face.holderDocument, printed);

    // The magnetic line.
    const QString cmc7 = QStringLiteral("<%1%2<018%3>%4:")
                             .arg(face.bankCode, 3, 10, QLatin1Char('0'))
                             .arg(face.agency.left(4))
                             .arg(face.number.right(6))
                             .arg(QString(face.account).remove(QLatin1Char('-')));
    // The magnetic line joins the three-digit bank code, the first four characters of the agency,
    // the last six of the number, and the account with its dash removed, between the separator
    // marks.
    text.draw(p, QPointF(40, 360), cmc7, QColor(60, 60, 60));
    return image;
}

// The buffer writes straight into `bytes`, so the array holds the encoded picture once save
// returns.
QByteArray pictureBytes(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace tv::admin
