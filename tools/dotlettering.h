#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

class QPainter;

namespace tv::admin {

// Capital letters, digits and a little punctuation in a 5 x 7 dot matrix, painted as squares. The
// admin tool draws the demo's pictures without a display, where no font can be loaded; printed
// cheques were lettered like this anyway. Accents are dropped; unknown characters leave a blank.
class DotLettering {
public:
    // `dot` is the side of one dot in pixels.
    explicit DotLettering(double dot) : dot_(dot) {}

    // Width in pixels of the text: six dots a character, the last column of spacing not counted.
    double width(const QString& text) const;
    double height() const { return 7 * dot_; }

    // Paints the text with its top left corner at `at`.
    void draw(QPainter& painter, QPointF at, const QString& text, const QColor& colour) const;
    // Paints the text centred on `centreX`, its top at `top`.
    void drawCentred(QPainter& painter, double centreX, double top, const QString& text,
                     const QColor& colour) const;

    // The text as the matrix can letter it: upper case, without accents.
    static QString plain(const QString& text);

private:
    double dot_;
};

} // namespace tv::admin
