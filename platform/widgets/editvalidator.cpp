#include "platform/widgets/editvalidator.h"

#include <QLineEdit>
#include <algorithm>

namespace tv {

EditValidator::EditValidator(QLineEdit* edit) : QValidator(edit), edit_(edit), before_(edit->text()) {}

EditValidator* EditValidator::of(QLineEdit* edit) {
    if (auto* own = qobject_cast<EditValidator*>(const_cast<QValidator*>(edit->validator())))
        return own;
    auto* validator = new EditValidator(edit);
    edit->setValidator(validator);
    return validator;
}

const EditValidator* EditValidator::find(const QLineEdit* edit) {
    return qobject_cast<const EditValidator*>(edit->validator());
}

void EditValidator::setLetterCase(LetterCase letterCase) {
    letterCase_ = letterCase;
}

void EditValidator::setTypingLimit(int limit) {
    limit_ = std::max(limit, 0);
}

void EditValidator::setLongerTyping(int limit, std::function<bool(const QString&)> allows) {
    longerLimit_ = limit;
    allowsLonger_ = std::move(allows);
}

QValidator::State EditValidator::validate(QString& input, int& pos) const {
    // setText empties the undo history before the text is validated, while every change by the
    // user is in it by then: an edit with undo available is being changed by the user.
    const bool longerAllowed = allowsLonger_ && input.size() <= longerLimit_ && allowsLonger_(input);
    if (limit_ > 0 && edit_->isUndoAvailable() && !longerAllowed)
        holdBackTyping(input, pos);
    // One character for one, so that the cursor stays where it was ('ß' stays 'ß', not "SS").
    if (letterCase_)
        for (QChar& ch : input)
            ch = *letterCase_ == LetterCase::Upper ? ch.toUpper() : ch.toLower();
    before_ = input; // never refused: this is the edit's text now
    return Acceptable;
}

// The user's change may not make the text longer than the limit, or than it was if it was longer
// already: what was put in is cut to what fits, keeping its first characters.
void EditValidator::holdBackTyping(QString& input, int& pos) const {
    const qsizetype room = std::max<qsizetype>(limit_, before_.size());
    if (input.size() <= room)
        return;
    // What was put in ends at the cursor; what follows the cursor was there before the change.
    const qsizetype following = input.size() - pos;
    const qsizetype unchanged = std::max<qsizetype>(before_.size() - following, 0);
    qsizetype start = 0;
    while (start < pos && start < unchanged && input.at(start) == before_.at(start))
        ++start;
    QString putIn = input.mid(start, pos - start);
    qsizetype fits = std::max<qsizetype>(room - start - following, 0);
    if (fits < putIn.size()) {
        if (fits > 0 && putIn.at(fits - 1).isHighSurrogate())
            --fits; // never half a character
        putIn.truncate(fits);
    }
    QString result = input.left(start) + putIn + input.mid(pos);
    if (result.size() > room) { // not an insertion before the cursor: the change is refused whole
        input = before_;
        pos = int(std::min<qsizetype>(pos, before_.size()));
        return;
    }
    input = result;
    pos = int(start + putIn.size());
}

} // namespace tv
