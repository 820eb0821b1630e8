#pragma once

#include "platform/report/report.h"

// Shorthands for writing a template as a table of positions: each takes the box in millimetres
// from the band's top left corner, in the order left, top, width, height.
namespace tv::report {

struct Box {
    double left = 0, top = 0, width = 0, height = 0;
};

struct Font {
    double size = 10; // points
    bool bold = false;
};

Element frame(Box box);
// A filled box: a line when it is thin.
Element rule(Box box);
Element label(const QString& text, Box box, Font font = {}, Align align = Align::Left);
// A field's display text; `source` null reads the template's data.
Element dataText(const QString& field, const DataSource* source, Box box, Font font = {},
                 Align align = Align::Left);
// A picture stretched to the box, reached by its name.
Element picture(const QString& name, Box box);
Element systemDate(Box box, Font font = {});

} // namespace tv::report
