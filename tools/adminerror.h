#pragma once

#include <QString>
#include <stdexcept>

namespace tv::admin {

// A failure that the admin tool reports in one line on stderr: a missing file, an existing
// database, a bad value.
class AdminError : public std::runtime_error {
public:
    explicit AdminError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

} // namespace tv::admin
