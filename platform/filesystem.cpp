#include "platform/filesystem.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <sys/vfs.h>

namespace tv {

namespace {

struct NetworkType {
    quint64 statfsType;
    const char* name;
};

// The statfs types of the kernel's network file systems (linux/magic.h and the file systems'
// own headers).
constexpr NetworkType kNetworkTypes[] = {
    {0x6969, "NFS"},        {0x517B, "SMB"},     {0xFF534D42, "CIFS"}, {0xFE534D42, "SMB2"},
    {0x5346414F, "AFS"},    {0x6B414653, "AFS"}, {0x73757245, "Coda"}, {0x564C, "NCP"},
    {0x00C36400, "Ceph"},   {0x01021997, "9P"}, // host folders of virtual machines and WSL
    {0x786F4256, "vboxsf"},                     // VirtualBox shared folders
};

constexpr quint64 kFuseType = 0x65735546;

// FUSE programs that reach another machine: remote shells, cloud storage, network and
// cluster file systems, and the desktop's own network mounts (gvfs).
const QStringList& networkFuseTypes() {
    static const QStringList types{"sshfs",      "rclone",
                                   "s3fs",       "gcsfuse",
                                   "goofys",     "davfs",
                                   "curlftpfs",  "glusterfs",
                                   "ceph-fuse",  "smbnetfs",
                                   "fusesmb",    "afpfs",
                                   "gvfsd-fuse", "juicefs",
                                   "mfs",        "lizardfs",
                                   "seaweedfs",  "blobfuse",
                                   "blobfuse2",  "onedriver",
                                   "dbxfs",      "google-drive-ocamlfuse",
                                   "kio-fuse",   "cvmfs",
                                   "s3backer",   "mountpoint-s3"};
    return types;
}

// mountinfo writes a space, tab, newline and backslash in a path as \040, \011, \012 and \134.
QString unescapeMountField(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

bool holds(const QString& mountPoint, const QString& path) {
    if (mountPoint == "/")
        return path.startsWith('/');
    return path == mountPoint || path.startsWith(mountPoint + '/');
}

QHash<QString, FileSystemType>& overrides() {
    static QHash<QString, FileSystemType> map;
    return map;
}

QString canonicalFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(folder).absoluteFilePath() : canonical;
}

} // namespace

QString networkFileSystemName(const FileSystemType& type) {
    // The types are 32-bit; where f_type is a signed word, CIFS's type arrives sign-extended.
    const quint64 statfsType = type.statfsType & 0xFFFFFFFFu;
    for (const NetworkType& t : kNetworkTypes)
        if (t.statfsType == statfsType)
            return QString::fromLatin1(t.name);
    if (statfsType == kFuseType && type.mountType.startsWith("fuse.")) {
        const QString program = type.mountType.mid(5);
        if (networkFuseTypes().contains(program, Qt::CaseInsensitive))
            return "FUSE " + program;
    }
    return QString();
}

QString mountTypeAt(const QString& path, const QByteArray& mountinfo) {
    QString best, type;
    for (const QByteArray& line : mountinfo.split('\n')) {
        // id parent major:minor root mount-point options [optional fields...] - type source ...
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 5 || dash + 1 >= fields.size())
            continue;
        const QString mountPoint = unescapeMountField(fields[4]);
        // The deepest mount point wins; of equal ones the later line, mounted over the earlier.
        if (holds(mountPoint, path) && mountPoint.size() >= best.size()) {
            best = mountPoint;
            type = QString::fromUtf8(fields[dash + 1]);
        }
    }
    return type;
}

FileSystemType fileSystemOf(const QString& folder) {
    const QString canonical = canonicalFolder(folder);
    const auto found = overrides().constFind(canonical);
    if (found != overrides().constEnd())
        return *found;
    FileSystemType type;
    struct statfs info {};
    if (canonical.isEmpty() || statfs(QFile::encodeName(canonical).constData(), &info) != 0)
        return type;
    type.statfsType = quint64(info.f_type) & 0xFFFFFFFFu;
    QFile mounts("/proc/self/mountinfo");
    if (mounts.open(QIODevice::ReadOnly))
        type.mountType = mountTypeAt(canonical, mounts.readAll());
    return type;
}

void overrideFileSystem(const QString& folder, const FileSystemType& type) {
    overrides().insert(canonicalFolder(folder), type);
}

void clearFileSystemOverrides() {
    overrides().clear();
}

} // namespace tv
