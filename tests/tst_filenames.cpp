// File names as the file system of the folder they go into takes them. On a card's exFAT or a
// disk's NTFS the characters that they refuse, and a folder's trailing dot or space, become "_";
// on a Linux file system names stay as they are. A name too long for the file system (in UTF-8
// bytes on Linux's, in UTF-16 units on Windows') is shortened at a character boundary so that it
// fits with its number and ".mlt", and names that come out alike are numbered as designs of one
// name are.
// Whether names are compared without regard to case is decided folder by folder where the file
// system sets it so.

#include "cardimage.h"
#include "dragpayload.h"
#include "exportfixture.h"
#include "exportjob.h"
#include "filedescriptor.h"
#include "folderattributes.h"
#include "nameclaims.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace exportfixture;

namespace {

QString times(const QString &text, int count)
{
    return text.repeated(count);
}

const QString Accented = QStringLiteral("\u00e9");   // 2 bytes in UTF-8, 1 UTF-16 unit
const QString Emoji = QStringLiteral("\U0001F600");  // 4 bytes, 2 units
const QString AccentedE = QStringLiteral("e\u0301"); // one character of 3 bytes, 2 units

// The bytes of a folder's device, then of its inode, as NameClaims tells folders apart.
QByteArray identityOf(int handle)
{
    struct stat status;
    if (::fstat(handle, &status) != 0)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(&status.st_dev), sizeof status.st_dev)
        + QByteArray(reinterpret_cast<const char *>(&status.st_ino), sizeof status.st_ino);
}

// Folders with ext4's casefold flag, as "chattr +F" gives it to an empty folder, which no file
// system here can set: the flag for the folders of the identities it holds, none for others.
class CasefoldedFolders : public FolderAttributes
{
public:
    QSet<QByteArray> folders;
    mutable QSet<QByteArray> asked; // the folders whose flags were read

    bool read(int handle, int &flags) const override
    {
        asked.insert(identityOf(handle));
        flags = folders.contains(identityOf(handle)) ? FS_CASEFOLD_FL : 0;
        return true;
    }
};

// A tmpfs of its own (which keeps the casefold flag folder by folder, as ext4 does), mounted
// on a new folder, for as long as it lives.
struct TmpfsMount
{
    explicit TmpfsMount(const QString &root)
        : root(root)
    {
        if (::geteuid() != 0) {
            problem = QStringLiteral("mounting a tmpfs needs root");
        } else if (!QDir().mkpath(root)
                   || ::mount("tmpfs", QFile::encodeName(root).constData(), "tmpfs", 0, nullptr)
                       != 0) {
            problem = qt_error_string(errno);
        }
    }
    ~TmpfsMount()
    {
        if (problem.isEmpty())
            ::umount2(QFile::encodeName(root).constData(), MNT_DETACH);
    }

    const QString root;
    QString problem; // why it could not be mounted
};

// The entries of the hidden folders in which NameClaims has the file system compare names.
QStringList standInEntries(const QString &folder)
{
    QStringList entries;
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList({QStringLiteral(".velk-*.names")}, QDir::Dirs | QDir::Hidden)) {
        entries += QDir(dir.filePath(name)).entryList(QDir::Files | QDir::Hidden);
    }
    return entries;
}

QStringList withMlt(const QStringList &stems)
{
    QStringList names;
    for (const QString &stem : stems)
        names.append(stem + QStringLiteral(".mlt"));
    return names;
}

} // namespace

class TestFileNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void designNames_data();
    void designNames();
    void folderNames_data();
    void folderNames();
    void caseFoldingByFolder_data();
    void caseFoldingByFolder();
    void madeFolderFoldsAsItsParent_data();
    void madeFolderFoldsAsItsParent();

private:
    struct Card
    {
        const char *name;
        CardImage::Format format;
        CardImage image;
        QString problem; // why it could not be mounted
    };

    // A row on the disk and one on each card, of the columns "card" (an index in cards, or -1
    // on the disk), the entries of the drop, and what it makes.
    void addRow(const char *name, const QStringList &entries, const QStringList &onCard,
                const QStringList &onDisk);
    // The folder to export into: a card's, or the disk's (the temporary folder's file system)
    // where card is -1.
    QString folderOf(int card);
    // Exports the designs called names into a new folder in parent, and gives the folder's
    // tree, followed by "name: reason" for each failure.
    QStringList exportDesigns(const QString &parent, const QStringList &names);
    // Exports one design into a folder for each of groups, each group starting from the drop
    // folder, and gives the tree as exportDesigns does.
    QStringList exportGroups(const QString &parent, const QStringList &groups);
    QStringList exportPayload(const QString &parent, const DragPayload &payload);

    QTemporaryDir work;
    Card cards[2] = {{"exFAT", CardImage::Format::Exfat, {}, {}},
                     {"NTFS", CardImage::Format::Ntfs, {}, {}}};
    StoredDesign design;
    int drops = 0;
};

void TestFileNames::initTestCase()
{
    QVERIFY(work.isValid());
    StoreWriter store;
    design.recordCount = 3;
    design.offset = store.addDesign("G", "S", "d", cyclingRecords(1, 3, 3));
    QVERIFY(store.writeTo(work.filePath(QStringLiteral("store"))));
    QVERIFY(QDir().mkdir(folderOf(-1)));
    for (int card = 0; card < 2; ++card) {
        QVERIFY(QDir().mkdir(folderOf(card)));
        cards[card].problem = cards[card].image.mount(folderOf(card) + QStringLiteral(".img"),
                                                      folderOf(card), cards[card].format);
    }
}

QString TestFileNames::folderOf(int card)
{
    return work.filePath(card < 0 ? QStringLiteral("disk") : QString::fromLatin1(cards[card].name));
}

void TestFileNames::addRow(const char *name, const QStringList &entries, const QStringList &onCard,
                           const QStringList &onDisk)
{
    QTest::addRow("disk: %s", name) << -1 << entries << onDisk;
    for (int card = 0; card < 2; ++card)
        QTest::addRow("%s: %s", cards[card].name, name) << card << entries << onCard;
}

// The designs of one drop, and their files on a card and on a disk.
void TestFileNames::designNames_data()
{
    QTest::addColumn<int>("card");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("files");

    const QStringList refused{QStringLiteral("Bath: small"), QStringLiteral("What?"),
                              QStringLiteral("Star*"),       QStringLiteral("Quote\"d"),
                              QStringLiteral("<angle>"),     QStringLiteral("pipe|x"),
                              QStringLiteral("tab\tstop"),   QStringLiteral("bell\a")};
    addRow("characters a card refuses", refused,
           withMlt({QStringLiteral("Bath_ small"), QStringLiteral("What_"), QStringLiteral("Star_"),
                    QStringLiteral("Quote_d"), QStringLiteral("_angle_"), QStringLiteral("pipe_x"),
                    QStringLiteral("tab_stop"), QStringLiteral("bell_")}),
           withMlt(refused));
    addRow("names mapped alike are numbered",
           QStringList{QStringLiteral("a:b"), QStringLiteral("a?b"), QStringLiteral("a_b")},
           QStringList{QStringLiteral("a_b.mlt"), QStringLiteral("a_b (2).mlt"),
                       QStringLiteral("a_b (3).mlt")},
           withMlt({QStringLiteral("a:b"), QStringLiteral("a?b"), QStringLiteral("a_b")}));
    addRow("a trailing dot before .mlt", QStringList{QStringLiteral("Trail.")},
           QStringList{QStringLiteral("Trail..mlt")}, QStringList{QStringLiteral("Trail..mlt")});

    const QString latin127 = QStringLiteral("a") + times(Accented, 126);
    addRow("127 Latin-1 letters, 126 accented", QStringList{latin127}, withMlt({latin127}),
           withMlt({QStringLiteral("a") + times(Accented, 125)}));
    const QString latin124 = times(Accented, 124);
    addRow("the second design of 124 accented letters", QStringList{latin124, latin124},
           QStringList{latin124 + QStringLiteral(".mlt"), latin124 + QStringLiteral(" (2).mlt")},
           QStringList{latin124 + QStringLiteral(".mlt"),
                       times(Accented, 123) + QStringLiteral(" (2).mlt")});
    const QString longX = times(Accented, 130) + QStringLiteral("x");
    const QString longY = times(Accented, 130) + QStringLiteral("y");
    addRow("two long names shortened alike", QStringList{longX, longY}, withMlt({longX, longY}),
           QStringList{times(Accented, 125) + QStringLiteral(".mlt"),
                       times(Accented, 123) + QStringLiteral(" (2).mlt")});
    addRow("300 ASCII letters", QStringList{times(QStringLiteral("x"), 300)},
           withMlt({times(QStringLiteral("x"), 251)}), withMlt({times(QStringLiteral("x"), 251)}));
    addRow("300 accented letters", QStringList{times(Accented, 300)},
           withMlt({times(Accented, 251)}), withMlt({times(Accented, 125)}));
    addRow("a character beyond 16 bits is not split",
           QStringList{times(Emoji, 70), times(Emoji, 200)},
           withMlt({times(Emoji, 70), times(Emoji, 125)}),
           withMlt({times(Emoji, 62), times(Emoji, 61) + QStringLiteral(" (2)")}));
    addRow("an accent stays with its letter",
           QStringList{times(AccentedE, 100), times(AccentedE, 200)},
           withMlt({times(AccentedE, 100), times(AccentedE, 125)}),
           withMlt({times(AccentedE, 83), times(AccentedE, 82) + QStringLiteral(" (2)")}));
}

// Groups of one design "d" each, each from the drop folder, and the tree on a card and on a
// disk.
void TestFileNames::folderNames_data()
{
    QTest::addColumn<int>("card");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("tree");

    addRow("characters a card refuses", QStringList{QStringLiteral("Bath: small")},
           QStringList{QStringLiteral("Bath_ small/"), QStringLiteral("Bath_ small/d.mlt")},
           QStringList{QStringLiteral("Bath: small/"), QStringLiteral("Bath: small/d.mlt")});
    addRow("a trailing dot or space",
           QStringList{QStringLiteral("Trail."), QStringLiteral("Space ")},
           QStringList{QStringLiteral("Space_/"), QStringLiteral("Space_/d.mlt"),
                       QStringLiteral("Trail_/"), QStringLiteral("Trail_/d.mlt")},
           QStringList{QStringLiteral("Space /"), QStringLiteral("Space /d.mlt"),
                       QStringLiteral("Trail./"), QStringLiteral("Trail./d.mlt")});
    addRow("names mapped alike are one folder",
           QStringList{QStringLiteral("Gear?"), QStringLiteral("Gear*")},
           QStringList{QStringLiteral("Gear_/"), QStringLiteral("Gear_/d (2).mlt"),
                       QStringLiteral("Gear_/d.mlt")},
           QStringList{QStringLiteral("Gear*/"), QStringLiteral("Gear*/d.mlt"),
                       QStringLiteral("Gear?/"), QStringLiteral("Gear?/d.mlt")});
    const QString onCard = times(Accented, 255);
    const QString onDisk = times(Accented, 127);
    addRow("300 accented letters", QStringList{times(Accented, 300)},
           QStringList{onCard + QLatin1Char('/'), onCard + QStringLiteral("/d.mlt")},
           QStringList{onDisk + QLatin1Char('/'), onDisk + QStringLiteral("/d.mlt")});
}

QStringList TestFileNames::exportPayload(const QString &parent, const DragPayload &payload)
{
    const QString drop = parent + QLatin1Char('/') + QString::number(++drops);
    if (!QDir().mkdir(drop))
        return {QStringLiteral("no drop folder ") + drop};
    ExportJob job(work.filePath(QStringLiteral("store/designs.bin")), drop, payloadBytes(payload));
    job.run();
    QStringList result = FolderTree::linesOf(drop, FolderTree::Files::PathsOnly);
    for (const ExportFailure &failure : job.failures())
        result.append(failure.name + QStringLiteral(": ") + failure.reason);
    return result;
}

QStringList TestFileNames::exportDesigns(const QString &parent, const QStringList &names)
{
    DragPayload payload;
    for (const QString &name : names)
        payload.writeDesign(name, design.recordCount, design.offset);
    return exportPayload(parent, payload);
}

QStringList TestFileNames::exportGroups(const QString &parent, const QStringList &groups)
{
    DragPayload payload;
    for (const QString &group : groups) {
        payload.writeFolder(group);
        payload.writeDesign(QStringLiteral("d"), design.recordCount, design.offset);
    }
    return exportPayload(parent, payload);
}

void TestFileNames::designNames()
{
    QFETCH(int, card);
    QFETCH(QStringList, names);
    QFETCH(QStringList, files);
    if (card >= 0 && !cards[card].problem.isEmpty())
        QSKIP(qPrintable(cards[card].problem));
    files.sort();
    QCOMPARE(exportDesigns(folderOf(card), names), files);
}

void TestFileNames::folderNames()
{
    QFETCH(int, card);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, tree);
    if (card >= 0 && !cards[card].problem.isEmpty())
        QSKIP(qPrintable(cards[card].problem));
    tree.sort();
    QCOMPARE(exportGroups(folderOf(card), groups), tree);
}

void TestFileNames::caseFoldingByFolder_data()
{
    QTest::addColumn<bool>("outerFolds");
    QTest::addColumn<bool>("innerFolds");

    QTest::newRow("a casefold folder inside one without") << false << true;
    QTest::newRow("a folder without inside a casefold one") << true << false;
    QTest::newRow("neither") << false << false;
}

// One design "Gear" in a folder and one in a folder inside it, on tmpfs (which keeps the
// casefold flag folder by folder, as ext4 does): the names of a folder with the flag are
// compared by the file system, in the hidden folder, and those of a folder without it byte for
// byte, whichever comes first. Nothing hidden is left.
void TestFileNames::caseFoldingByFolder()
{
    QFETCH(bool, outerFolds);
    QFETCH(bool, innerFolds);
    const TmpfsMount tmpfs(work.filePath(QStringLiteral("tmpfs")));
    if (!tmpfs.problem.isEmpty())
        QSKIP(qPrintable(tmpfs.problem));
    const QStringList paths{tmpfs.root + QStringLiteral("/outer"),
                            tmpfs.root + QStringLiteral("/outer/inner")};
    QVERIFY(QDir().mkpath(paths[1]));
    const auto open = [&](int folder) {
        return ::open(QFile::encodeName(paths[folder]).constData(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    };

    CasefoldedFolders attributes;
    std::vector<int> handles;
    for (int folder = 0; folder < 2; ++folder) {
        handles.push_back(open(folder));
        QVERIFY(handles.back() >= 0);
        if (folder == 0 ? outerFolds : innerFolds)
            attributes.folders.insert(identityOf(handles.back()));
    }
    {
        NameClaims claims(handles[0], attributes);
        for (int folder = 0; folder < 2; ++folder) {
            int error = 0;
            QCOMPARE(claims.claim(handles[folder], identityOf(handles[folder]), folder,
                                  QStringLiteral("Gear"), FileSystemNaming::of(handles[folder]),
                                  error),
                     QByteArray("Gear.mlt"));
        }
        QCOMPARE(standInEntries(paths[0]), outerFolds ? QStringList{"Gear.mlt"} : QStringList());
        QCOMPARE(standInEntries(paths[1]), innerFolds ? QStringList{"Gear.mlt"} : QStringList());
        claims.release(open);
    }
    for (int handle : handles)
        ::close(handle);
    QCOMPARE(namesIn(paths[0]), QStringList{"inner"});
    QCOMPARE(namesIn(paths[1]), QStringList());
}

void TestFileNames::madeFolderFoldsAsItsParent_data()
{
    QTest::addColumn<bool>("parentFolds");

    QTest::newRow("made in a casefold folder") << true;
    QTest::newRow("made in a folder without") << false;
}

// A folder made just now in a folder on tmpfs compares names as that folder does, as the
// casefold flag it inherits says, without its own flag being read: in a casefold one a name is
// taken in its hidden folder, and in one without, byte for byte with no handle on it.
void TestFileNames::madeFolderFoldsAsItsParent()
{
    QFETCH(bool, parentFolds);
    const TmpfsMount tmpfs(work.filePath(QStringLiteral("made")));
    if (!tmpfs.problem.isEmpty())
        QSKIP(qPrintable(tmpfs.problem));
    const QString inner = tmpfs.root + QStringLiteral("/inner");
    const FileDescriptor parent(
        ::open(QFile::encodeName(tmpfs.root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QVERIFY(parent);
    CasefoldedFolders attributes;
    if (parentFolds)
        attributes.folders.insert(identityOf(parent.get()));
    QCOMPARE(::mkdirat(parent.get(), "inner", 0777), 0);
    const FileDescriptor made(
        ::open(QFile::encodeName(inner).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QVERIFY(made);
    {
        NameClaims claims(parent.get(), attributes);
        QCOMPARE(claims.madeIn(parent.get(), identityOf(parent.get()), 0, identityOf(made.get())),
                 parentFolds);
        int error = 0;
        const FileDescriptor handle(parentFolds ? ::dup(made.get()) : -1);
        QCOMPARE(claims.claim(handle.get(), identityOf(made.get()), 1, QStringLiteral("Gear"),
                              FileSystemNaming::of(made.get()), error),
                 QByteArray("Gear.mlt"));
        QCOMPARE(claims.claim(handle.get(), identityOf(made.get()), 1, QStringLiteral("Gear"),
                              FileSystemNaming::of(made.get()), error),
                 QByteArray("Gear (2).mlt"));
        const QStringList folded{"Gear (2).mlt", "Gear.mlt"};
        QCOMPARE(standInEntries(inner), parentFolds ? folded : QStringList());
        QVERIFY(!attributes.asked.contains(identityOf(made.get())));
        claims.release([&](int folder) {
            return ::open(QFile::encodeName(folder == 0 ? tmpfs.root : inner).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        });
    }
    QCOMPARE(namesIn(tmpfs.root), QStringList{"inner"});
    QCOMPARE(namesIn(inner), QStringList());
}

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
