#pragma once

// Text written by the business's Windows software (notes files, spreadsheet exports) comes in the
// Windows-1252 code page.

#include <QByteArray>
#include <QString>

// Windows-1252 is Latin-1 except for 0x80..0x9F; the five unassigned codes read as their C1
// controls, as Windows' own conversion maps them.
QString decodeWindows1252(const QByteArray& bytes);
