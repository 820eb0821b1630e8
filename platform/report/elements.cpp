/*
 * Builds report Elements from a Box and an optional Font and Align. placed copies the box into the
 * element's position, lettered adds text, size, weight and alignment, and each shorthand sets its
 * kind and the fields left.
 */
#include "platform/report/elements.h"

namespace tv::report {

namespace {

Element placed(Kind kind, Box box) {
    Element e;
    e.kind = kind;
    e.left = box.left;
    e.top = box.top;
    e.width = box.width;
    e.height = box.height;
    return e;
}

Element lettered(Kind kind, const QString& text, Box box, Font font, Align align) {
    Element e = placed(kind, box);
    e.text = text;
    e.fontSize = font.size;
    e.bold = font.bold;
    e.align = align;
    return e;
}

} // namespace

Element frame(Box box) {
    return placed(Kind::Frame, box);
}

Element rule(Box box) {
    return placed(Kind::Rule, box);
}

Element label(const QString& text, Box box, Font font, Align align) {
    return lettered(Kind::Label, text, box, font, align);
}

Element dataText(const QString& field, const DataSource* source, Box box, Font font, Align align) {
    Element e = lettered(Kind::DataText, field, box, font, align);
    e.source = source;
    return e;
}

// Only the name is set; the image stays null, and the renderer draws nothing for it until a
// program fills picture through Template::element.
Element picture(const QString& name, Box box) {
    Element e = placed(Kind::Picture, box);
    e.name = name;
    return e;
}

Element systemDate(Box box, Font font) {
    return lettered(Kind::SystemDate, QString(), box, font, Align::Left);
}

} // namespace tv::report
