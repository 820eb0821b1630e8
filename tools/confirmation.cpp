/*
 * Asks on the process's terminal through /dev/tty rather than standard input and output, so the
 * question still reaches a person when those are piped or redirected.
 */
#include "tools/confirmation.h"

#include "tools/adminerror.h"

#include <cstdio>

namespace tv::admin {

bool confirm(const QString& question, const QString& unattended) {
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        throw AdminError(QString("there is no terminal to ask for confirmation; give %1 to go on without the "
                                 "question")
                             .arg(unattended));
    std::fputs((question + " [y/N] ").toLocal8Bit().constData(), tty);
    std::fflush(tty);
    QByteArray line;
    for (int c = std::fgetc(tty); c != EOF && c != '\n'; c = std::fgetc(tty))
        line.append(char(c));
    std::fclose(tty);
    const QByteArray answer = line.trimmed().toLower();
    // An empty answer or end of input counts as no.
    return answer.startsWith('y') || answer.startsWith('s');
}

} // namespace tv::admin
