#pragma once

#include "util/error.h"

namespace tv::admin {

// A failure that the admin tool reports in one line on stderr: a missing file, an existing
// database, a bad value.
class AdminError : public Error {
public:
    using Error::Error;
};

} // namespace tv::admin
