// A temporary program folder for one test: the program's files are looked for and written there,
// and the program-wide values start from their start-up state.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TestFolder
{
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Copies DEFAULT.CFG and the wizard pictures from the build's program folder.
    void installDataFiles() const;
    void writeBytes(const QString &name, const QByteArray &bytes) const;
    QByteArray readBytes(const QString &name) const;

private:
    QTemporaryDir m_dir;
};

// The build's program folder (build/bin) and the source tree.
QString BuildBinDir();
QString SourceDir();
