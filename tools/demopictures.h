#pragma once

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>

namespace tv::admin {

// The shop's logo that the reports print in their header.
QImage shopLogo();

// What a cheque's face shows.
struct ChequeFace {
    QString bank;     // the bank's name
    int bankCode = 0; // its COMPE number
    QString agency, account, number;
    qint64 cents = 0; // the amount
    QString payee;    // whom it is made out to: the shop
    QString city;     // where it was written
    QDate date;       // when
    QString holder, holderDocument;
};

// A scanned cheque, in the proportions of the frame that the cheque sheet stretches it to.
QImage chequePicture(const ChequeFace& face);

// An amount in words as a cheque writes it ("CENTO E DEZ REAIS E CINCO CENTAVOS"), up to
// 999.999,99; larger amounts come back in figures.
QString amountInWords(qint64 cents);

// The picture as the bytes that a picture field stores (PNG).
QByteArray pictureBytes(const QImage& picture);

} // namespace tv::admin
