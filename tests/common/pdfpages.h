#pragma once

// Reading a PDF back as a user's eye would: the words with their boxes (poppler's pdftotext) and
// the pages as pictures (poppler's pdftoppm), all measured in millimetres from the paper's corner.
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

namespace tv::test {

struct Word {
    QString text;
    double left = 0, top = 0, right = 0, bottom = 0;
    double centre() const { return (left + right) / 2; }
};
using Page = QList<Word>;

// Every page of the file with its words; fails the program when poppler cannot read it.
QList<Page> readPdf(const QString& path);

// The words of `text` one after the other, joined into one box; only words whose top is within
// half a millimetre of `top` when it is given.
std::optional<Word> findPhrase(const Page& page, const QString& text, std::optional<double> top = {});
// Every place of the phrase, on the line at `top` when it is given.
QList<Word> findPhrases(const Page& page, const QString& text, std::optional<double> top = {});
// How many times the phrase is on the page.
int countPhrase(const Page& page, const QString& text);

// A page drawn at 10 pixels a millimetre.
QImage pageImage(const QString& pdf, int page, const QString& workFile);

// The share of points of a grid over the box (millimetres on the page) whose colour on the page
// is that of the picture stretched to the box.
double pictureMatch(const QImage& page, const QRectF& box, const QImage& picture);

} // namespace tv::test
