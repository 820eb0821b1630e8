// Telling a network share from a folder of this machine: by the statfs type, by the mount table for
// FUSE mounts, and the override that lets the start-up tests put a folder on a share.
#include "platform/filesystem.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A mount table as /proc/self/mountinfo writes it: optional fields before the "-", a space in a
// mount point written as \040, a mount point that only begins like another one, and a later mount
// over an earlier one.
const QByteArray kMountinfo = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
                              "30 22 0:25 / /mnt/loja rw,relatime shared:5 master:2 - nfs4 srv:/export rw\n"
                              "31 30 0:26 / /mnt/loja/fotos rw,nosuid - fuse.sshfs caixa@srv:/fotos rw\n"
                              "32 22 0:27 / /mnt/dados\\040da\\040loja rw - cifs //srv/dados rw\n"
                              "33 22 8:17 / /mnt/lojanova rw - ext4 /dev/sdb1 rw\n"
                              "34 22 8:33 / /media/ntfs rw - fuseblk /dev/sdc1 rw\n"
                              "35 22 0:28 / /srv/troca rw - nfs srv:/troca rw\n"
                              "36 35 0:29 / /srv/troca rw - tmpfs tmpfs rw\n";

} // namespace

class TestFileSystem : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls cleanup() after every test function, so an override that one test sets never
    // carries over into the next.
    void cleanup() { tv::clearFileSystemOverrides(); }

    // Each row pairs a statfs magic number with a mount-table type, and gives the name that must
    // be reported for a network file system. The FUSE rows show that the FUSE magic alone decides
    // nothing: fuse.sshfs is named, while fuseblk, fuse.bindfs, fuse.gocryptfs and bare fuse are
    // not. The ext4 row with fuse.sshfs shows that both sources must agree before a FUSE program
    // name counts.
    void networkFileSystemName_data() {
        QTest::addColumn<quint64>("statfsType");
        QTest::addColumn<QString>("mountType");
        QTest::addColumn<QString>("expected"); // empty: a file system of this machine
        QTest::newRow("NFS") << quint64(0x6969) << "nfs4"
                             << "NFS";
        QTest::newRow("SMB") << quint64(0x517B) << "smbfs"
                             << "SMB";
        QTest::newRow("CIFS") << quint64(0xFF534D42) << "cifs"
                              << "CIFS";
        // The CIFS magic can arrive widened to 64 bits with its upper 32 bits all ones, and it
        // must still be taken as CIFS.
        QTest::newRow("CIFS sign-extended") << quint64(0xFFFFFFFFFF534D42ull) << "cifs"
                                            << "CIFS";
        QTest::newRow("SMB2") << quint64(0xFE534D42) << "smb3"
                              << "SMB2";
        QTest::newRow("AFS") << quint64(0x5346414F) << "afs"
                             << "AFS";
        QTest::newRow("Ceph") << quint64(0x00C36400) << "ceph"
                              << "Ceph";
        QTest::newRow("9P host folder") << quint64(0x01021997) << "9p"
                                        << "9P";
        QTest::newRow("VirtualBox shared folder") << quint64(0x786F4256) << "vboxsf"
                                                  << "vboxsf";
        QTest::newRow("sshfs") << quint64(0x65735546) << "fuse.sshfs"
                               << "FUSE sshfs";
        QTest::newRow("rclone") << quint64(0x65735546) << "fuse.rclone"
                                << "FUSE rclone";
        QTest::newRow("desktop network mount") << quint64(0x65735546) << "fuse.gvfsd-fuse"
                                               << "FUSE gvfsd-fuse";
        QTest::newRow("ext4") << quint64(0xEF53) << "ext4" << QString();
        QTest::newRow("tmpfs") << quint64(0x01021994) << "tmpfs" << QString();
        QTest::newRow("xfs") << quint64(0x58465342) << "xfs" << QString();
        QTest::newRow("btrfs") << quint64(0x9123683E) << "btrfs" << QString();
        QTest::newRow("overlay") << quint64(0x794C7630) << "overlay" << QString();
        QTest::newRow("NTFS through FUSE on a disk") << quint64(0x65735546) << "fuseblk" << QString();
        QTest::newRow("FUSE over a local folder") << quint64(0x65735546) << "fuse.bindfs" << QString();
        QTest::newRow("encrypted local folder") << quint64(0x65735546) << "fuse.gocryptfs" << QString();
        QTest::newRow("FUSE with no program name") << quint64(0x65735546) << "fuse" << QString();
        QTest::newRow("mount table says sshfs, statfs says ext4")
            << quint64(0xEF53) << "fuse.sshfs" << QString();
        // Zero and an empty mount type are what fileSystemOf gives for a folder it cannot read
        // (see aMissingFolderHasNoType), and that must name no network file system.
        QTest::newRow("unreadable folder") << quint64(0) << QString() << QString();
    }
    void networkFileSystemName() {
        QFETCH(quint64, statfsType);
        QFETCH(QString, mountType);
        QFETCH(QString, expected);
        // FileSystemType is brace-initialised in field order: the statfs type first, then the
        // mount type.
        QCOMPARE(tv::networkFileSystemName({statfsType, mountType}), expected);
    }

    // Each path is resolved against kMountinfo. The deepest mount point that covers the path wins,
    // so /mnt/loja/fotos/2024 gives fuse.sshfs rather than nfs4. A mount point counts only when it
    // is a whole leading path component, so /mnt/lojanova/dados does not fall under /mnt/loja. The
    // \040 in a mount point must be decoded to a space. When two lines share a mount point, as
    // /srv/troca does, the later line wins.
    void mountTypeAt_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root file system") << "/home/caixa"
                                          << "ext4";
        QTest::newRow("root itself") << "/"
                                     << "ext4";
        QTest::newRow("inside a share") << "/mnt/loja/dados"
                                        << "nfs4";
        QTest::newRow("the mount point itself") << "/mnt/loja"
                                                << "nfs4";
        QTest::newRow("a mount inside a mount") << "/mnt/loja/fotos/2024"
                                                << "fuse.sshfs";
        QTest::newRow("spaces in the mount point") << "/mnt/dados da loja/banco"
                                                   << "cifs";
        QTest::newRow("a name that only begins like a mount point") << "/mnt/lojanova/dados"
                                                                    << "ext4";
        QTest::newRow("disk-backed FUSE") << "/media/ntfs/dados"
                                          << "fuseblk";
        QTest::newRow("mounted over") << "/srv/troca/dados"
                                      << "tmpfs";
    }
    void mountTypeAt() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // mountTypeAt takes the table text as an argument, so the test feeds it kMountinfo instead
        // of the machine's own table.
        QCOMPARE(tv::mountTypeAt(path, kMountinfo), expected);
    }

    // An empty table, or one with no usable line, yields an empty type rather than a guess; the
    // second input has a "-" separator but no valid fields around it.
    void mountTypeAtWithoutAMountTable() {
        QCOMPARE(tv::mountTypeAt("/home/caixa", QByteArray()), QString());
        QCOMPARE(tv::mountTypeAt("/home/caixa", "not a mount table\n- -\n"), QString());
    }

    // The folders the tests work in are on this machine.
    void aFolderOfThisMachine() {
        // The temporary folder is real, so both sources must answer: a nonzero statfs type and a
        // nonempty mount type, and the two together name no network file system.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const tv::FileSystemType type = tv::fileSystemOf(dir.path());
        QVERIFY(type.statfsType != 0);
        QVERIFY(!type.mountType.isEmpty());
        QCOMPARE(tv::networkFileSystemName(type), QString());
    }

    void aMissingFolderHasNoType() {
        QTemporaryDir dir;
        // The path lies under a folder that is never created, so reading it fails and the statfs
        // type must come back as zero.
        const tv::FileSystemType type = tv::fileSystemOf(dir.filePath("nao/existe"));
        QCOMPARE(type.statfsType, quint64(0));
        QCOMPARE(tv::networkFileSystemName(type), QString());
    }

    void overrideAnswersForTheFolderOnly() {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("dados/fotos")));
        // The real type is read before the override is set, so it can be compared later; the test
        // assumes dados, dados/fotos and the temporary folder share one file system.
        const tv::FileSystemType real = tv::fileSystemOf(dir.filePath("dados"));
        // The override holds for that folder under any spelling that resolves to it: a trailing
        // slash, a "." component or "fotos/..".
        tv::overrideFileSystem(dir.filePath("dados"), {0x6969, "nfs4"});
        // However the folder is written.
        for (const QString& spelling :
             {dir.filePath("dados"), dir.path() + "/./dados/", dir.path() + "/dados/fotos/.."}) {
            const tv::FileSystemType type = tv::fileSystemOf(spelling);
            QCOMPARE(type.statfsType, quint64(0x6969));
            QCOMPARE(type.mountType, QString("nfs4"));
        }
        // A subfolder of the overridden folder still reports the real type, and so does its parent
        // on the next line, so the override applies to the exact folder only.
        QCOMPARE(tv::fileSystemOf(dir.filePath("dados/fotos")).statfsType, real.statfsType);
        QCOMPARE(tv::fileSystemOf(dir.path()).statfsType, real.statfsType);
        tv::clearFileSystemOverrides();
        // Once the overrides are cleared, the folder reports its real type again.
        QCOMPARE(tv::fileSystemOf(dir.filePath("dados")).statfsType, real.statfsType);
    }
};

// QTEST_GUILESS_MAIN builds a main that runs the class under a QCoreApplication, so no GUI is
// needed.
QTEST_GUILESS_MAIN(TestFileSystem)

#include "test_filesystem.moc"
