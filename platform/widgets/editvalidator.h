#pragma once

#include <QValidator>
#include <functional>
#include <optional>

class QLineEdit;

namespace tv {

enum class LetterCase { Upper, Lower };

// The rules an edit applies to every change of its text, from its validator slot: the letter
// case forced on everything that enters it (typed, pasted or set by code), and the typing limit,
// which holds back only what the user types, pastes or drops. A text set by code is kept whole,
// however long: QLineEdit's own maximum length would cut it.
class EditValidator : public QValidator {
    Q_OBJECT
public:
    // The edit's validator of this kind, installed when the edit has none.
    static EditValidator* of(QLineEdit* edit);
    // nullptr when the edit has none.
    static const EditValidator* find(const QLineEdit* edit);

    void setLetterCase(LetterCase letterCase);
    // 0: no limit.
    void setTypingLimit(int limit);
    int typingLimit() const { return limit_; }
    // A text that `allows` accepts may be typed up to `limit` characters, past the typing limit:
    // a box for one thing that a device may also type something longer into.
    void setLongerTyping(int limit, std::function<bool(const QString&)> allows);

    State validate(QString& input, int& pos) const override;

private:
    explicit EditValidator(QLineEdit* edit);
    void holdBackTyping(QString& input, int& pos) const;

    QLineEdit* edit_;
    std::optional<LetterCase> letterCase_;
    int limit_ = 0;
    int longerLimit_ = 0;
    std::function<bool(const QString&)> allowsLonger_;
    // The last text let through, which the edit holds until the next change is validated: every
    // change of the text passes here, even with the edit's signals blocked.
    mutable QString before_;
};

} // namespace tv
