#pragma once

#include "util/error.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace tv::admin {

// Wrong use of the command line: reported with a pointer to the usage text, exit status 2.
class UsageError : public Error {
public:
    using Error::Error;
};

struct OptionSpec {
    QString name; // without the leading "--"
    bool takesValue = false;
};

// The arguments of one command: positional arguments and "--name value", "--name=value" or
// "--flag" options. Unknown, repeated or incomplete options are usage errors; an unknown option
// that looks like a password gets its own message, since a password typed there would show in the
// process list.
class CommandArguments {
public:
    CommandArguments(const QStringList& args, const QList<OptionSpec>& options,
                     const QStringList& positionalNames);

    const QString& positional(int i) const { return positionals_.at(i); }
    bool has(const QString& option) const { return values_.contains(option); }
    QString value(const QString& option) const { return values_.value(option); }
    // The option's value, required to be given.
    QString required(const QString& option) const;
    // The option's whole-number value within [min, max]; `fallback` when it is absent.
    qint64 number(const QString& option, qint64 min, qint64 max, qint64 fallback) const;
    // Refuses options that only make sense together with another one.
    void refuseUnless(bool condition, const QStringList& options, const QString& why) const;

private:
    QStringList positionals_;
    QHash<QString, QString> values_;
};

} // namespace tv::admin
