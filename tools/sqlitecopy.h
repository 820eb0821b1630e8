#pragma once

#include "tools/progress.h"

#include <QString>

namespace tv::admin {

// The local mode's backups: copies of the main database's SQLite file made with SQLite's online
// backup, page by page, while workstations go on using it.
namespace sqlitecopy {

// Copies the live database into `target`: from one snapshot (every transaction committed before the
// copy starts is in it, none that commits during it), into a new file beside the target that is
// checked (integrity_check), marked as this program's backup and only then renamed to `target`.
void backup(const QString& liveFile, const QString& target, const ProgressReport& progress);

// Refuses (AdminError) a file that is not a backup made by backup() or that fails its check.
void check(const QString& backupFile);

// Puts a checked backup in place of the live database: a copy is written beside it and checked,
// then copied into the live file in one transaction, so the live database is either wholly the old
// one or wholly the backup, whenever the work stops; workstations that have it open see the change
// as they see another workstation's commit. `progress` runs from 0 to 2 x pages: the copy beside,
// then the copy into the live file. While another connection holds the live file's write lock it
// waits, up to `waitSecs` without progress, then gives up (AdminError) with the file as it was.
inline constexpr int defaultWaitSecs = 60;
void restore(const QString& backupFile, const QString& liveFile, const ProgressReport& progress,
             int waitSecs = defaultWaitSecs);

} // namespace sqlitecopy

} // namespace tv::admin
