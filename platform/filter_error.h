#pragma once

#include "platform/dberror.h"

#include <QString>

namespace tv::filter {

// Every problem of a filter text is reported with the character position (from 1) where it was
// found, so the user can spot it in a long filter.
[[noreturn]] inline void failAt(int position, const QString& problem) {
    throw DbError(QStringLiteral("Filtro inválido na posição %1: %2").arg(position).arg(problem));
}

} // namespace tv::filter
