#pragma once

#include <QDateTime>
#include <QString>

namespace tv {

// The workstation's backup settings, kept in "copia.ini" of the working directory: whether the
// program offers a backup on closing, the folder chosen for the copies, how many copies it keeps,
// and when the last one was made. Without the file nothing is offered (the demo's case).
struct BackupSettings {
    bool offer = false;
    QString folder;
    int keep = 7;
    QDateTime last;

    static QString filePath(const QString& workDir);
    static BackupSettings read(const QString& workDir);
    void write(const QString& workDir) const;
};

// The offer of a backup when the program closes and the last copy is older than a day: asked in
// the system's box, written by the admin tool into the chosen folder (chosen the first time) with
// a progress window whose cancel stops it and leaves no copy, then the oldest copies beyond the
// number kept are removed.
class BackupOffer {
public:
    explicit BackupOffer(QString workDir) : workDir_(std::move(workDir)) {}
    // True when a copy was made.
    bool offerOnClose(const QDateTime& now = QDateTime::currentDateTime());

    static constexpr qint64 kAgeSecs = 24 * 60 * 60;
    // The copies' names sort by the time they were made.
    static QString fileName(const QDateTime& when);

private:
    bool makeCopy(const QString& file);
    void dropOldCopies(const BackupSettings& s) const;

    QString workDir_;
};

} // namespace tv
