#pragma once

#include <QString>

namespace tv {

// The kinds of stored value that the tables declare.
enum class FieldType {
    String,      // text of at most `size` characters
    FixedString, // text of at most `size` characters, compared as written
    Integer,
    AutoInc, // integer drawn by the database on insert
    Float,
    Date,
    Boolean,
    Memo, // text without a size
    Blob, // picture or other bytes
};

inline bool isTextType(FieldType t) {
    return t == FieldType::String || t == FieldType::FixedString || t == FieldType::Memo;
}
inline bool isNumericType(FieldType t) {
    return t == FieldType::Integer || t == FieldType::AutoInc || t == FieldType::Float;
}

} // namespace tv
