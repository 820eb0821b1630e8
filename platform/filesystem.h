#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace tv {

// Whether a folder lies on a network share, where SQLite's locks and its shared-memory journal
// (WAL) are not safe: each machine caches and locks on its own, and two workstations writing the
// same file corrupt it.

// The file system a folder lies on: the type statfs(2) gives (f_type) and, from the mount table,
// the mount's type name ("ext4", "nfs4", "fuse.sshfs"; empty when unknown).
struct FileSystemType {
    quint64 statfsType = 0;
    QString mountType;
};

// The name of the network file system of that type ("NFS", "SMB", "CIFS", "SMB2"...), or an empty
// text for a file system of this machine. Every FUSE mount has the one statfs type, so a FUSE
// mount is told by its mount type: the known network ones ("fuse.sshfs", "fuse.rclone"...) are
// network shares; a disk-backed one ("fuseblk") and any other are taken as local.
QString networkFileSystemName(const FileSystemType& type);

// The type of the mount at the deepest mount point that holds `path` (an absolute, canonical
// path), read from the text of /proc/self/mountinfo; empty when no line holds it.
QString mountTypeAt(const QString& path, const QByteArray& mountinfo);

// The file system of an existing folder of this machine; a statfsType of 0 when it cannot be read
// (a missing folder). A type set for the folder with overrideFileSystem answers instead.
FileSystemType fileSystemOf(const QString& folder);

// For tests, which cannot mount a real share: fileSystemOf(folder) gives `type` from now on
// (folder names as given, compared canonically). clearFileSystemOverrides() ends them all.
void overrideFileSystem(const QString& folder, const FileSystemType& type);
void clearFileSystemOverrides();

} // namespace tv
