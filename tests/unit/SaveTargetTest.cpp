// What a save does to what its name points at, on real files: links are
// followed to the file they name, nodes that are no regular file are refused
// untouched, and a replaced file keeps its owner, mode, hard links and
// extended attributes. Each case builds a small tree, saves once (in a child
// process, as root or as a test user) and compares the whole tree before and
// after, so that anything left behind or changed on the way shows.
#include "ChildProcess.h"
#include "core/PlatformError.h"
#include "graphics/SafeFileWrite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <grp.h>
#include <map>
#include <optional>
#include <ostream>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

namespace save_target_test {

// A user of its own for the saves that must not run as root; created on
// first use (the tests run as root).
struct TestUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

std::optional<TestUser> testUser()
{
    const char* name = "pintravo-test";
    if (!getpwnam(name) && geteuid() == 0)
        runCommand({"useradd", "--system", "--user-group", "--no-create-home", "--shell", "/usr/sbin/nologin", name});
    const passwd* entry = getpwnam(name);
    if (!entry)
        return std::nullopt;
    return TestUser{entry->pw_uid, entry->pw_gid};
}

// What a save may change or must keep of one node of the tree.
struct Node {
    mode_t mode = 0; // type and permission bits
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 0;
    dev_t device = 0; // what a device node stands for
    ino_t inode = 0;
    QByteArray linkText;
    QByteArray content; // of a regular file
    std::map<std::string, QByteArray> attributes;

    bool operator==(const Node&) const = default;
};

void PrintTo(const Node& node, std::ostream* out)
{
    *out << std::oct << "{mode " << node.mode << std::dec << ", owner " << node.owner << ':' << node.group << ", links "
         << node.links << ", inode " << node.inode;
    if (node.device)
        *out << ", device " << major(node.device) << ',' << minor(node.device);
    if (!node.linkText.isEmpty())
        *out << ", -> " << node.linkText.constData();
    if (S_ISREG(node.mode))
        *out << ", " << node.content.size() << " bytes \"" << node.content.left(20).constData() << "\"";
    for (const auto& [key, value] : node.attributes)
        *out << ", " << key << '=' << value.toHex().constData();
    *out << '}';
}

std::map<std::string, QByteArray> attributesOf(const QByteArray& path)
{
    std::map<std::string, QByteArray> attributes;
    char names[4096];
    const ssize_t length = llistxattr(path.constData(), names, sizeof names);
    for (ssize_t at = 0; at < length; at += ssize_t(strlen(names + at)) + 1) {
        char value[4096];
        const ssize_t size = lgetxattr(path.constData(), names + at, value, sizeof value);
        attributes[names + at] = QByteArray(value, int(std::max<ssize_t>(size, 0)));
    }
    return attributes;
}

// Every node below `folder`, by its path relative to it; folders are entered,
// links are not followed, and FIFOs are never opened.
using Tree = std::map<std::string, Node>;

void readTree(const QByteArray& folder, const std::string& prefix, Tree& tree)
{
    for (const QString& entry : folderEntries(QFile::decodeName(folder))) {
        const QByteArray path = folder + '/' + QFile::encodeName(entry);
        struct stat info {};
        if (lstat(path.constData(), &info) != 0)
            continue;
        Node node{info.st_mode, info.st_uid, info.st_gid, info.st_nlink, info.st_rdev, info.st_ino, {}, {}, {}};
        if (S_ISLNK(info.st_mode)) {
            char text[4096];
            const ssize_t length = readlink(path.constData(), text, sizeof text);
            node.linkText = QByteArray(text, int(std::max<ssize_t>(length, 0)));
        } else {
            node.attributes = attributesOf(path);
        }
        if (S_ISREG(info.st_mode))
            node.content = fileBytes(QFile::decodeName(path));
        const std::string name = prefix + entry.toStdString();
        tree[name] = node;
        if (S_ISDIR(info.st_mode))
            readTree(path, name + '/', tree);
    }
}

Tree treeOf(const QString& folder)
{
    Tree tree;
    readTree(QFile::encodeName(folder), "", tree);
    return tree;
}

// Tells whether anything opened a node (not following a link) while watched:
// a FIFO or a device must not even be opened.
class OpenWatch {
public:
    explicit OpenWatch(const QByteArray& path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(inotify_add_watch(m_fd, path.constData(), IN_OPEN | IN_DONT_FOLLOW), 0) << path.constData();
    }
    ~OpenWatch() { close(m_fd); }

    bool opened() const
    {
        alignas(inotify_event) char events[4096];
        const ssize_t length = read(m_fd, events, sizeof events);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->mask & IN_OPEN)
                return true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
        return false;
    }

private:
    int m_fd;
};

// Builds the nodes of one case in a folder.
class Scene {
public:
    Scene(const QString& folder, TestUser user)
        : m_folder(QFile::encodeName(folder))
        , m_user(user)
    {
    }

    QByteArray path(const char* name) const { return m_folder + '/' + name; }

    void file(const char* name, const QByteArray& content = "the old picture", mode_t mode = 0644, bool ownedByUser = false)
    {
        ASSERT_TRUE(writeBytes(QFile::decodeName(path(name)), content));
        ASSERT_EQ(chmod(path(name).constData(), mode), 0);
        if (ownedByUser) {
            ASSERT_EQ(chown(path(name).constData(), m_user.uid, m_user.gid), 0);
        }
    }
    void folder(const char* name, mode_t mode = 0755) { ASSERT_EQ(mkdir(path(name).constData(), mode), 0); }
    void link(const char* name, const char* text) { ASSERT_EQ(symlink(text, path(name).constData()), 0); }
    void hardLink(const char* existing, const char* name)
    {
        ASSERT_EQ(::link(path(existing).constData(), path(name).constData()), 0);
    }
    void fifo(const char* name) { ASSERT_EQ(mkfifo(path(name).constData(), 0666), 0); }
    void nullDevice(const char* name) { ASSERT_EQ(mknod(path(name).constData(), S_IFCHR | 0666, makedev(1, 3)), 0); }
    void attribute(const char* name, const char* key, const QByteArray& value)
    {
        ASSERT_EQ(setxattr(path(name).constData(), key, value.constData(), size_t(value.size()), 0), 0) << key;
    }
    // An access list that lets the test user read and write too: the
    // system.posix_acl_access attribute in the kernel's layout.
    void accessList(const char* name)
    {
        struct Entry {
            uint16_t tag, permissions;
            uint32_t id;
        };
        const uint32_t any = ~0u;
        const Entry entries[] = {{0x01, 6, any}, {0x02, 6, m_user.uid}, {0x04, 4, any}, {0x10, 6, any}, {0x20, 4, any}};
        QByteArray value("\x02\0\0\0", 4);
        value.append(reinterpret_cast<const char*>(entries), sizeof entries);
        attribute(name, "system.posix_acl_access", value);
    }

private:
    QByteArray m_folder;
    TestUser m_user;
};

enum class Saver { Root, TestUser };

// What the save does to the node its name reaches.
enum class Outcome {
    Created,     // a new regular file with the new bytes
    Replaced,    // a new file in the old one's place, with all its attributes
    InPlace,     // the same file, written over: the new bytes under every name of it
    Refused,     // "Cannot create file <name>", and nothing changes
    WriteFailed, // "Stream write error", and nothing changes
};

struct TargetCase {
    const char* what;
    std::function<void(Scene&)> make;
    const char* saved;   // the name given to the save
    const char* reached; // the node it is meant to write
    Saver saver;
    Outcome outcome;
    mode_t folderMode = 0777; // of the folder holding the case
    bool stateFolderWritable = true; // where the old bytes go when the folder takes no new file
    rlim_t fileSizeLimit = RLIM_INFINITY;
};

// Longest name a folder entry can have.
const std::string longName = std::string(251, 'n') + ".bmp";

// Setups that more than one case uses.
void hardLinkedFile(Scene& s)
{
    s.file("shot.bmp");
    s.hardLink("shot.bmp", "other.bmp");
}

void usersFile(Scene& s)
{
    s.file("shot.bmp", "the old picture", 0644, true);
}

const TargetCase targetCases[] = {
    {"a new name", [](Scene&) {}, "shot.bmp", "shot.bmp", Saver::Root, Outcome::Created},
    {"a regular file", [](Scene& s) { s.file("shot.bmp"); }, "shot.bmp", "shot.bmp", Saver::Root, Outcome::Replaced},
    {"a name of 255 bytes", [](Scene& s) { s.file(longName.c_str()); }, longName.c_str(), longName.c_str(), Saver::Root,
     Outcome::Replaced},
    {"a FIFO that no one reads", [](Scene& s) { s.fifo("shot.bmp"); }, "shot.bmp", "shot.bmp", Saver::Root, Outcome::Refused},
    {"a device node", [](Scene& s) { s.nullDevice("shot.bmp"); }, "shot.bmp", "shot.bmp", Saver::Root, Outcome::Refused},
    {"a link to a device node",
     [](Scene& s) {
         s.nullDevice("null");
         s.link("shot.bmp", "null");
     },
     "shot.bmp", "null", Saver::Root, Outcome::Refused},
    {"a link to a FIFO",
     [](Scene& s) {
         s.fifo("pipe");
         s.link("shot.bmp", "pipe");
     },
     "shot.bmp", "pipe", Saver::Root, Outcome::Refused},
    {"a folder", [](Scene& s) { s.folder("shot.bmp"); }, "shot.bmp", "shot.bmp", Saver::Root, Outcome::Refused},
    {"links in a chain to a file in another folder",
     [](Scene& s) {
         s.folder("pictures");
         s.file("pictures/real.bmp", "the old picture", 0640);
         s.link("middle", "pictures/real.bmp");
         s.link("shot.bmp", "middle");
     },
     "shot.bmp", "pictures/real.bmp", Saver::Root, Outcome::Replaced},
    {"a dangling link",
     [](Scene& s) {
         s.folder("pictures", 0777);
         s.link("shot.bmp", "pictures/new.bmp");
     },
     "shot.bmp", "pictures/new.bmp", Saver::Root, Outcome::Created},
    {"a dangling link into a missing folder", [](Scene& s) { s.link("shot.bmp", "missing/new.bmp"); }, "shot.bmp", "shot.bmp",
     Saver::Root, Outcome::Refused},
    {"a loop of links",
     [](Scene& s) {
         s.link("shot.bmp", "other.bmp");
         s.link("other.bmp", "shot.bmp");
     },
     "shot.bmp", "shot.bmp", Saver::Root, Outcome::Refused},
    {"a file with a second hard link", hardLinkedFile, "shot.bmp", "shot.bmp", Saver::Root, Outcome::InPlace},
    {"another user's file, saved by root", [](Scene& s) { s.file("shot.bmp", "the old picture", 0604, true); }, "shot.bmp",
     "shot.bmp", Saver::Root, Outcome::Replaced},
    {"root's file that all may write, saved by another user", [](Scene& s) { s.file("shot.bmp", "the old picture", 0666); },
     "shot.bmp", "shot.bmp", Saver::TestUser, Outcome::InPlace},
    {"a writable file in a read-only folder", usersFile, "shot.bmp", "shot.bmp", Saver::TestUser, Outcome::InPlace, 0555},
    {"a file with extended attributes and an access list",
     [](Scene& s) {
         s.file("shot.bmp", "the old picture", 0640, true);
         s.attribute("shot.bmp", "user.origin", "camera");
         s.accessList("shot.bmp");
     },
     "shot.bmp", "shot.bmp", Saver::Root, Outcome::Replaced},
    {"a read-only file, saved by another user", [](Scene& s) { s.file("shot.bmp", "the old picture", 0444); }, "shot.bmp",
     "shot.bmp", Saver::TestUser, Outcome::Refused},

    // Written in place, a failure puts the old bytes back.
    {"a full disk under a hard-linked file", hardLinkedFile, "shot.bmp", "shot.bmp", Saver::Root, Outcome::WriteFailed,
     0777, true, 1000},
    {"a full disk under a file in a read-only folder", usersFile, "shot.bmp", "shot.bmp", Saver::TestUser,
     Outcome::WriteFailed, 0555, true, 1000},
    {"no place for the old bytes while writing in place", usersFile, "shot.bmp", "shot.bmp", Saver::TestUser,
     Outcome::Refused, 0555, false},
};

QByteArray newBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 4000; ++i)
        bytes.append(char('a' + i % 26));
    return bytes;
}

// Saves in a child process as `saver`, with `tempFolder` as its TMPDIR and
// its state folder ($XDG_STATE_HOME), and
// returns the error text ("" when the save went through). A save that blocks
// ends the child: "child died".
std::string saveInChild(const TargetCase& c, const TestUser& user, const QString& name, const QString& tempFolder)
{
    return inChildProcess([&] {
        alarm(20);
        umask(022);
        setenv("TMPDIR", QFile::encodeName(tempFolder).constData(), 1);
        setenv("XDG_STATE_HOME", QFile::encodeName(tempFolder).constData(), 1);
        if (c.fileSizeLimit != RLIM_INFINITY) {
            std::signal(SIGXFSZ, SIG_IGN); // write() fails with EFBIG instead
            const rlimit limit{c.fileSizeLimit, c.fileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return std::string("no file size limit");
        }
        if (c.saver == Saver::TestUser && (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0))
            return std::string("could not become the test user");
        const QByteArray bytes = newBytes();
        try {
            platform::writeFileSafely(name, bytes.constData(), size_t(bytes.size()));
        } catch (const platform::PlatformError& error) {
            return error.message().toStdString();
        }
        return std::string();
    });
}

void PrintTo(const TargetCase& c, std::ostream* out)
{
    *out << c.what;
}

class SaveTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(SaveTarget, WritesOnlyARegularFileAndKeepsWhatItIs)
{
    const TargetCase& c = GetParam();
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: device nodes, other owners";
    const std::optional<TestUser> user = testUser();
    ASSERT_TRUE(user) << "no test user";

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_EQ(chmod(QFile::encodeName(root.path()).constData(), 0755), 0); // the test user must reach in
    const QString folder = root.filePath(QString::fromUtf8("截图"));
    const QString tempFolder = root.filePath("tmp");
    ASSERT_TRUE(QDir().mkdir(folder) && QDir().mkdir(tempFolder));
    ASSERT_EQ(chmod(QFile::encodeName(tempFolder).constData(), c.stateFolderWritable ? 0777 : 0555), 0);
    Scene scene(folder, *user);
    c.make(scene);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);

    const Tree before = treeOf(folder);
    const std::string reached = c.reached;
    const bool refusedNode = before.contains(reached) && !S_ISREG(before.at(reached).mode);
    std::optional<OpenWatch> watch;
    if (refusedNode)
        watch.emplace(QFile::encodeName(folder + '/' + QString::fromStdString(reached)));
    const QString name = folder + '/' + QString::fromStdString(c.saved);
    const std::string error = saveInChild(c, *user, name, tempFolder);
    if (refusedNode) {
        EXPECT_FALSE(watch->opened()) << "the save opened " << reached;
    }
    const Tree after = treeOf(folder);

    const std::map<Outcome, std::string> errors = {{Outcome::Refused, "Cannot create file " + name.toStdString()},
                                                   {Outcome::WriteFailed, "Stream write error"}};
    EXPECT_EQ(error, errors.contains(c.outcome) ? errors.at(c.outcome) : "");
    EXPECT_TRUE(folderEntries(tempFolder).isEmpty())
        << "left in the temporary or state folder: " << folderEntries(tempFolder).join(' ').toStdString();

    // Only the reached node may change, and only as the outcome says.
    Tree expected = before;
    if (c.outcome == Outcome::Created) {
        ASSERT_TRUE(after.contains(reached));
        const Node& made = after.at(reached);
        const bool byRoot = c.saver == Saver::Root;
        expected[reached] = Node{S_IFREG | 0644, byRoot ? 0 : user->uid, byRoot ? 0 : user->gid, 1, 0, made.inode, {},
                                 newBytes(), {}};
    } else if (c.outcome == Outcome::Replaced) {
        ASSERT_TRUE(after.contains(reached) && before.contains(reached));
        EXPECT_NE(after.at(reached).inode, before.at(reached).inode) << "written in place, not replaced";
        expected[reached].inode = after.at(reached).inode;
        expected[reached].content = newBytes();
    } else if (c.outcome == Outcome::InPlace) {
        for (auto& [path, node] : expected)
            if (node.inode == before.at(reached).inode)
                node.content = newBytes(); // under each of its names
    }
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Nodes, SaveTarget, ::testing::ValuesIn(targetCases), [](const auto& info) {
    std::string name;
    bool upper = true;
    for (const char* at = info.param.what; *at; ++at) {
        if (std::isalnum(static_cast<unsigned char>(*at)))
            name += upper ? char(std::toupper(static_cast<unsigned char>(*at))) : *at;
        upper = !std::isalnum(static_cast<unsigned char>(*at));
    }
    return name;
});

} // namespace save_target_test
