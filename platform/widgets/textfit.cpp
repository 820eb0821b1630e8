#include "platform/widgets/textfit.h"

#include <QFontMetrics>
#include <QRect>
#include <algorithm>

namespace tv {

namespace {

// The rectangle the text takes when drawn into a box `width` wide, as a label draws it.
QSize drawnSize(const QFontMetrics& metrics, const QString& text, int flags, int width) {
    constexpr int unlimited = 1 << 20;
    return metrics.boundingRect(QRect(0, 0, width, unlimited), flags, text).size();
}

} // namespace

TextFit fitText(const QString& text, const QFont& font, Qt::Alignment alignment, QSize minimum, int maxWidth,
                int widest) {
    const QFontMetrics metrics(font);
    maxWidth = std::max(maxWidth, minimum.width());
    widest = std::max(widest, maxWidth);
    const int flags = int(alignment);

    const QSize ownLines = drawnSize(metrics, text, flags, widest);
    if (ownLines.width() <= maxWidth)
        return {minimum.expandedTo(ownLines), false};

    const int wrapped = flags | Qt::TextWordWrap;
    const QSize atMax = drawnSize(metrics, text, wrapped, maxWidth);
    int width = maxWidth;
    if (atMax.width() > maxWidth) {
        width = std::min(atMax.width(), widest);
        if (ownLines.width() <= width) // that long word makes the line: nothing left to wrap
            return {minimum.expandedTo(ownLines), false};
    } else {
        // The same lines, balanced: the narrowest width that needs no more of them.
        int low = minimum.width();
        while (low < width) {
            const int middle = (low + width) / 2;
            const QSize at = drawnSize(metrics, text, wrapped, middle);
            if (at.height() <= atMax.height() && at.width() <= middle)
                width = middle;
            else
                low = middle + 1;
        }
    }
    return {minimum.expandedTo(QSize(width, drawnSize(metrics, text, wrapped, width).height())), true};
}

} // namespace tv
