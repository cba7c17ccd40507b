/*
 * Builds the Debian package with CPack once per test process, unpacks it and records the state of
 * the tree, so that tests can run the installed programs and then prove that nothing in it was
 * touched. The first call of Package() fills a static store, and later calls return the same
 * result, even a failed one. The fixture turns a recorded error into a test failure before the
 * test body runs. Its tree check takes a new snapshot and compares it with the recorded one, which
 * is why write permission is removed before the first snapshot.
 */
#include "UnpackedPackage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <memory>

namespace {

// Two minutes, used both for each program run and as the simulator's waiting time.
constexpr int kWaitMs = 120000;

struct PackageStore
{
    // This body runs before the members are destroyed, so the tree is writable again when the
    // temporary folder deletes itself. Files inside read-only folders could not be removed by an
    // ordinary user.
    ~PackageStore()
    {
        if (!package.root.isEmpty())
            SetTreeWritable(package.root, true);
    }

    QTemporaryDir work;
    UnpackedPackage package;
};

// Failures are stored in error and end the build early. The state is filled only when everything
// succeeded.
void build(PackageStore &store)
{
    UnpackedPackage &p = store.package;
    if (!store.work.isValid()) {
        p.error = QStringLiteral("no temporary folder");
        return;
    }
    const QString out = store.work.filePath(QStringLiteral("out"));
    // -B sends the .deb into the temporary folder, so it goes away with the store.
    const Ran cpack =
        RunProgram(QStringLiteral(CV7F_CPACK_COMMAND),
                   {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                    QStringLiteral(CV7F_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out});
    const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // Exactly one .deb is accepted: none means nothing was built, and with several it would be
    // unclear which one to test.
    if (!cpack.finished || cpack.status != 0 || debs.size() != 1) {
        p.error = QStringLiteral("cpack failed:\n") + cpack.out + cpack.err;
        return;
    }
    p.deb = out + QLatin1Char('/') + debs.first();
    p.root = store.work.filePath(QStringLiteral("root"));
    const Ran unpack = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), p.deb, p.root});
    if (unpack.status != 0) {
        p.error = QStringLiteral("dpkg-deb -x failed:\n") + unpack.err;
        // An empty root tells the destructor that there is no read-only tree to open up again.
        p.root.clear();
        return;
    }
    // Permissions are part of every recorded entry, so with these two steps swapped each entry
    // that lost a write bit would count as changed.
    SetTreeWritable(p.root, false);
    p.state = TreeState(p.root);
}

} // namespace

Ran RunProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Ran ran;
    // False when the program did not start, ran past the limit or crashed. The exit status says
    // something only when this is true.
    ran.finished = process.waitForFinished(kWaitMs) && process.exitStatus() == QProcess::NormalExit;
    // Reached after a time-out. The second wait lets the killed process end before its output is
    // read and the QProcess is destroyed.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    ran.status = process.exitCode();
    ran.out = QString::fromUtf8(process.readAllStandardOutput());
    ran.err = QString::fromUtf8(process.readAllStandardError());
    return ran;
}

QMap<QString, QString> TreeState(const QString &root)
{
    QMap<QString, QString> state;
    const QDir base(root);
    // Links are tested first because isDir() follows them, and a link to a folder would otherwise
    // be recorded as a folder. In hex, Qt's permission flags take one digit each for owner,
    // current user, group and others. A file that cannot be opened is recorded without a hash.
    auto describe = [](const QFileInfo &info) {
        QString text = info.isSymLink() ? QStringLiteral("link ") + info.symLinkTarget()
                       : info.isDir()   ? QStringLiteral("dir")
                                        : QStringLiteral("file");
        text += QStringLiteral(" %1 %2 %3")
                    .arg(int(info.permissions()), 0, 16)
                    .arg(info.size())
                    .arg(info.lastModified().toMSecsSinceEpoch());
        if (info.isFile() && !info.isSymLink()) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly)) {
                QCryptographicHash hash(QCryptographicHash::Sha1);
                hash.addData(&file);
                text += QLatin1Char(' ') + QString::fromLatin1(hash.result().toHex());
            }
        }
        return text;
    };
    // The iterator does not return the starting folder itself, so it is added under the key ".".
    state.insert(QStringLiteral("."), describe(QFileInfo(root)));
    // Without Hidden and System the walk would miss dot files and broken links.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        state.insert(base.relativeFilePath(it.filePath()), describe(it.fileInfo()));
    }
    return state;
}

void SetTreeWritable(const QString &root, bool writable)
{
    namespace fs = std::filesystem;
    // Removing takes write permission from owner, group and others, while adding gives it back to
    // the owner alone: 0664 becomes 0444 and then 0644.
    const auto bits = fs::perms::owner_write |
                      (writable ? fs::perms::none : fs::perms::group_write | fs::perms::others_write);
    // Add and remove leave the other bits alone; the default option would replace the whole mode
    // and lose read and execute.
    const auto how = writable ? fs::perm_options::add : fs::perm_options::remove;
    std::error_code ignored;
    const fs::path top(root.toStdString());
    fs::permissions(top, bits, how, ignored);
    for (auto it = fs::recursive_directory_iterator(top, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        // Changing permissions follows links, so a link could alter a file outside the tree.
        if (!it->is_symlink())
            fs::permissions(it->path(), bits, how, ignored);
    }
}

const UnpackedPackage &Package()
{
    static const std::unique_ptr<PackageStore> store = [] {
        auto made = std::make_unique<PackageStore>();
        build(*made);
        return made;
    }();
    return store->package;
}

TestHome::TestHome() = default;

// XDG folders set for the person running the tests would take precedence over HOME and lead out of
// the test's folder.
QProcessEnvironment TestHome::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    return env;
}

SimLaunch UnpackedPackage::simulator() const
{
    SimLaunch launch;
    launch.program = program(QStringLiteral("cv7f-sim"));
    launch.waitMs = kWaitMs;
    return launch;
}

void PackageTest::SetUp()
{
#ifdef CV7F_SANITIZED
    // Skipping returns at once, so package() is not called and cpack does not run.
    GTEST_SKIP() << "the package is built and checked in the unsanitized build";
#endif
    ASSERT_TRUE(package().error.isEmpty()) << package().error.toStdString();
}

void PackageTest::expectTreeUnchanged() const
{
    const QMap<QString, QString> now = TreeState(package().root);
    QStringList changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // An added entry has no recorded value and is compared with an empty string, which no
        // description equals. Removed entries need the second loop.
        if (package().state.value(it.key()) != it.value())
            changed << it.key();
    }
    for (auto it = package().state.cbegin(); it != package().state.cend(); ++it) {
        if (!now.contains(it.key()))
            changed << it.key() + QStringLiteral(" (removed)");
    }
    EXPECT_TRUE(changed.isEmpty()) << "changed inside the unpacked tree: "
                                   << changed.join(QStringLiteral(", ")).toStdString();
}
