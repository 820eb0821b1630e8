#include "tests/common/pdfpages.h"

#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

namespace tv::test {

namespace {

constexpr double ptPerMm = 72 / 25.4;
constexpr double pixelsPerMm = 10;

bool sameColour(const QColor& a, const QColor& b) {
    constexpr int tolerance = 48;
    return qAbs(a.red() - b.red()) < tolerance && qAbs(a.green() - b.green()) < tolerance &&
           qAbs(a.blue() - b.blue()) < tolerance;
}

} // namespace

QList<Page> readPdf(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        qFatal("pdftotext failed on %s: %s", qPrintable(path), process.readAllStandardError().constData());
    QList<Page> pages;
    QXmlStreamReader xml(process.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto at = [&](const char* name) {
            return xml.attributes().value(QLatin1String(name)).toDouble() / ptPerMm;
        };
        if (xml.name() == QLatin1String("page")) {
            pages.append(Page());
        } else if (xml.name() == QLatin1String("word")) {
            Word word{QString(), at("xMin"), at("yMin"), at("xMax"), at("yMax")};
            word.text = xml.readElementText();
            pages.last().append(word);
        }
    }
    if (xml.hasError())
        qFatal("pdftotext output: %s", qPrintable(xml.errorString()));
    return pages;
}

std::optional<Word> findPhrase(const Page& page, const QString& text, std::optional<double> top) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Page words;
    for (const Word& w : page)
        if (!top || qAbs(w.top - *top) < 0.5)
            words.append(w);
    for (qsizetype i = 0; !parts.isEmpty() && i + parts.size() <= words.size(); ++i) {
        bool match = true;
        for (qsizetype k = 0; match && k < parts.size(); ++k)
            match = words[i + k].text == parts[k] && qAbs(words[i + k].top - words[i].top) < 0.3;
        if (match) {
            Word joined = words[i];
            joined.text = text;
            joined.right = words[i + parts.size() - 1].right;
            return joined;
        }
    }
    return std::nullopt;
}

QList<Word> findPhrases(const Page& page, const QString& text, std::optional<double> top) {
    QList<Word> found;
    Page rest = page;
    while (const std::optional<Word> w = findPhrase(rest, text, top)) {
        found.append(*w);
        // Drop the words up to this one and look again.
        while (!rest.isEmpty() && !(rest.first().left == w->left && rest.first().top == w->top))
            rest.removeFirst();
        rest.removeFirst();
    }
    return found;
}

int countPhrase(const Page& page, const QString& text) {
    return int(findPhrases(page, text).size());
}

QImage pageImage(const QString& pdf, int page, const QString& workFile) {
    const QString number = QString::number(page + 1);
    if (QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-f"), number,
                           QStringLiteral("-l"), number, QStringLiteral("-png"),
                           QStringLiteral("-singlefile"), pdf, workFile}) != 0)
        qFatal("pdftoppm failed on %s", qPrintable(pdf));
    return QImage(workFile + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

double pictureMatch(const QImage& page, const QRectF& box, const QImage& picture) {
    constexpr int columns = 40, rows = 16;
    int matching = 0;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const double fx = (c + 0.5) / columns, fy = (r + 0.5) / rows;
            const QPoint onPage(qRound((box.left() + fx * box.width()) * pixelsPerMm),
                                qRound((box.top() + fy * box.height()) * pixelsPerMm));
            const QPoint inPicture(int(fx * picture.width()), int(fy * picture.height()));
            if (!picture.isNull() && sameColour(page.pixelColor(onPage), picture.pixelColor(inPicture)))
                ++matching;
        }
    return double(matching) / (columns * rows);
}

} // namespace tv::test
