// Feeds arbitrary bytes as the body of a client document (the file the business's other software
// keeps per client, shown in the client search window's notes) to the code that turns it into the
// memo's text. Whatever the bytes (a byte-order mark of UTF-8, UTF-16 or UTF-32, Windows-1252, a
// document cut short by a broken transfer), the text must be valid UTF-16, end its lines with "\n"
// only, and show every part of the body: a character cut short or not decodable shows as U+FFFD,
// never vanishes.

#include "app/documentos.h"

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

[[noreturn]] void fail(const char* what, const QString& text) {
    std::fprintf(stderr, "%s\ntext: %s\n", what, qPrintable(text));
    std::abort();
}

bool validUtf16(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (text[i].isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// The number of characters a Windows-1252 body gives: one per byte, line ends counted once and a
// final line break dropped.
qsizetype windows1252Length(const QByteArray& bytes) {
    QByteArray lines = bytes;
    lines.replace("\r\n", "\n").replace('\r', '\n');
    return lines.endsWith('\n') ? lines.size() - 1 : lines.size();
}

// Whether the body after its mark is whole in its encoding: a whole number of code units and no
// unit left without its pair.
bool wholeUnits(const QByteArray& body, QStringConverter::Encoding encoding) {
    switch (encoding) {
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE:
    case QStringConverter::Utf16:
        return body.size() % 2 == 0;
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
    case QStringConverter::Utf32:
        return body.size() % 4 == 0;
    default:
        return true;
    }
}

qsizetype markLength(QStringConverter::Encoding encoding) {
    switch (encoding) {
    case QStringConverter::Utf8:
        return 3;
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE:
    case QStringConverter::Utf16:
        return 2;
    default:
        return 4;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = textodocumento(bytes);
    if (text.contains(u'\r'))
        fail("a carriage return is left in the text", text);
    if (!validUtf16(text))
        fail("the text is not valid UTF-16", text);
    const std::optional<QStringConverter::Encoding> mark = QStringConverter::encodingForData(bytes);
    if (!mark || *mark == QStringConverter::Latin1 || *mark == QStringConverter::System) {
        if (text.size() != windows1252Length(bytes))
            fail("a Windows-1252 body did not give one character per byte", text);
        return 0;
    }
    const QByteArray body = bytes.mid(markLength(*mark));
    if (!wholeUnits(body, *mark) && !text.endsWith(QChar::ReplacementCharacter))
        fail("the end of a document cut short vanished", text);
    if (*mark == QStringConverter::Utf8) {
        QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        strict(body);
        if (strict.hasError() && !text.contains(QChar::ReplacementCharacter))
            fail("bytes that are not UTF-8 vanished from a UTF-8 document", text);
    }
    return 0;
}
