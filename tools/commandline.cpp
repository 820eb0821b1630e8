/*
 * Parses one command's argument list in one left-to-right pass: words without "--" become
 * positionals, and each "--name" is matched against the caller's specs and stored once in a
 * name-to-value map, with an empty value for flags. The accessors then read that map and turn
 * absence or bad values into UsageError.
 */
#include "tools/commandline.h"

namespace tv::admin {

namespace {

// A case-insensitive substring test, used only for names that match no spec, so a declared option
// containing one of these words is still accepted.
bool looksLikePassword(const QString& name) {
    const QString n = name.toLower();
    return n.contains("pass") || n.contains("senha") || n.contains("secret") || n == "pw" || n == "pwd";
}

const OptionSpec* find(const QList<OptionSpec>& options, const QString& name) {
    for (const OptionSpec& o : options)
        if (o.name == name)
            return &o;
    return nullptr;
}

} // namespace

CommandArguments::CommandArguments(const QStringList& args, const QList<OptionSpec>& options,
                                   const QStringList& positionalNames) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // A bare "--" is kept as a positional, not taken as an end-of-options marker; "-x" is
        // refused, while "-" alone is positional.
        if (!arg.startsWith("--") || arg == "--") {
            if (arg.startsWith('-') && arg.size() > 1)
                throw UsageError(QString("unknown option %1").arg(arg));
            positionals_ << arg;
            continue;
        }
        const qsizetype eq = arg.indexOf('=');
        // The name is the text between "--" and the first "=": "--port=5432" gives "port", and
        // "--force" gives "force" because mid with -1 takes the rest.
        const QString name = arg.mid(2, eq < 0 ? -1 : eq - 2);
        const OptionSpec* spec = find(options, name);
        if (!spec && looksLikePassword(name))
            throw UsageError(QString("--%1: passwords are never taken on the command line; set "
                                     "TARVOLIN_DB_PASSWORD / TARVOLIN_USER_PASSWORD or type it when asked")
                                 .arg(name));
        if (!spec)
            throw UsageError(QString("unknown option --%1").arg(name));
        // Checked before the value is read, so a repeated flag fails too, even though its stored
        // value is empty.
        if (values_.contains(name))
            throw UsageError(QString("--%1 is given twice").arg(name));
        if (!spec->takesValue) {
            if (eq >= 0)
                throw UsageError(QString("--%1 takes no value").arg(name));
            values_.insert(name, QString());
        } else if (eq >= 0) {
            values_.insert(name, arg.mid(eq + 1));
        } else if (i + 1 < args.size() && !args.at(i + 1).startsWith("--")) {
            values_.insert(name, args.at(++i));
        } else {
            throw UsageError(QString("--%1 needs a value").arg(name));
        }
    }
    // With names {"DIR", "FILE"} and one positional, the message names "FILE", the first one
    // missing.
    if (positionals_.size() < positionalNames.size())
        throw UsageError(QString("missing %1").arg(positionalNames.at(positionals_.size())));
    if (positionals_.size() > positionalNames.size())
        throw UsageError(QString("unexpected argument \"%1\"").arg(positionals_.at(positionalNames.size())));
    for (qsizetype i = 0; i < positionals_.size(); ++i)
        if (positionals_.at(i).isEmpty())
            throw UsageError(QString("%1 is empty").arg(positionalNames.at(i)));
}

// The value is trimmed, so "--user=  " counts as empty, and the returned text has no surrounding
// spaces.
QString CommandArguments::required(const QString& option) const {
    if (!has(option))
        throw UsageError(QString("--%1 is required").arg(option));
    const QString v = value(option).trimmed();
    if (v.isEmpty())
        throw UsageError(QString("--%1 is empty").arg(option));
    return v;
}

// The fallback is returned unchecked. With min 1 and max 65535, "--port 70000" throws, and a
// missing --port returns the fallback.
qint64 CommandArguments::number(const QString& option, qint64 min, qint64 max, qint64 fallback) const {
    if (!has(option))
        return fallback;
    bool ok = false;
    const qint64 n = value(option).trimmed().toLongLong(&ok);
    if (!ok || n < min || n > max)
        throw UsageError(QString("--%1 must be a whole number from %2 to %3, not \"%4\"")
                             .arg(option)
                             .arg(min)
                             .arg(max)
                             .arg(value(option)));
    return n;
}

// When the condition is false, the first of `options` that was given is refused as "--name why".
void CommandArguments::refuseUnless(bool condition, const QStringList& options, const QString& why) const {
    if (condition)
        return;
    for (const QString& o : options)
        if (has(o))
            throw UsageError(QString("--%1 %2").arg(o, why));
}

} // namespace tv::admin
