#pragma once

#include <QString>
#include <stdexcept>

namespace tv {

// An error told to the user. Its text is what the user reads (in the system's boxes, the default
// error box or the admin tool's one line), so it says what failed and carries the engine's or the
// cause's own words where there are any. Every error of the program and its tools is one of these.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const noexcept { return text_; }

private:
    QString text_;
};

} // namespace tv
