// The Debian package built from this build with CPack and unpacked into a read-only tree, as the
// package tests use it, and the helpers they share: running programs with their own environment,
// the state of a tree, how the package's device simulator is started.
#pragma once

#include "PrintQString.h"
#include "SimProcess.h"

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

struct Ran
{
    bool finished = false;
    int status = -1;
    QString out;
    QString err;
};

// Runs a program to its end (bounded; a working program ends far sooner).
Ran RunProgram(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// Every entry below root with its kind, permissions, size, modification time and, for files, a
// hash of the contents: two states differ when anything was added, removed or written.
QMap<QString, QString> TreeState(const QString &root);

// Adds or removes write permission for everyone on root and everything below it.
void SetTreeWritable(const QString &root, bool writable);

struct UnpackedPackage
{
    // Why there is no package; empty when it was built and unpacked.
    QString error;
    // The .deb file and what cpack printed.
    QString deb;
    // The unpacked tree, without write permission, and its state right after unpacking.
    QString root;
    QMap<QString, QString> state;

    QString program(const QString &name) const { return root + QStringLiteral("/usr/bin/") + name; }
    QString file(const QString &relative) const { return root + QLatin1Char('/') + relative; }
    // The package's own device simulator, for SimProcess.
    SimLaunch simulator() const;
};

// The package of this build, built and unpacked on first use and removed at exit.
const UnpackedPackage &Package();

// A HOME of the test's own, with no XDG_DATA_HOME; the per-user folder is then
// <home>/.local/share/cv7f.
class TestHome
{
public:
    TestHome();
    QString path() const { return m_dir.path(); }
    QString userFolder() const { return m_dir.filePath(QStringLiteral(".local/share/cv7f")); }
    QString userFile(const QString &name) const { return userFolder() + QLatin1Char('/') + name; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QProcessEnvironment environment() const;

private:
    QTemporaryDir m_dir;
};

// The base of the package tests: skipped in a sanitized build (a package of instrumented binaries
// is nothing anyone installs), failed when the package could not be built.
class PackageTest : public ::testing::Test
{
protected:
    void SetUp() override;
    // The unpacked tree is as it was unpacked: nothing added, removed or written.
    void expectTreeUnchanged() const;

    const UnpackedPackage &package() const { return Package(); }
};
