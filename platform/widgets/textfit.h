#pragma once

#include <QSize>
#include <QString>
#include <Qt>

class QFont;

namespace tv {

// How a label shows a whole text: the size it needs and whether it wraps the text at words.
struct TextFit {
    QSize size;
    bool wordWrap = false;
};

// The smallest label, never below `minimum`, that shows `text` whole in `font` and `alignment`.
// The text stays on one line (or on its own lines) while that fits within `maxWidth`; beyond, it
// wraps at words, at the narrowest width that takes no more lines than `maxWidth` does. A word
// longer than `maxWidth` widens the label to that word, up to `widest` (and the text stays on its
// lines when they fit that width). The height follows the lines.
TextFit fitText(const QString& text, const QFont& font, Qt::Alignment alignment, QSize minimum, int maxWidth,
                int widest);

} // namespace tv
