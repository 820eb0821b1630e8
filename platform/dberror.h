#pragma once

#include <QString>
#include <stdexcept>

namespace tv {

// An error of the data-access platform. Its text is what the user sees in the error box, so it
// carries the engine's own message where there is one.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()), text_(message) {}
    const QString& text() const noexcept { return text_; }

private:
    QString text_;
};

} // namespace tv
