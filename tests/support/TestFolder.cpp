/*
 * Points the program folder at a new temporary folder and resets the G_ values, so that a test
 * does not start from what an earlier one left. The destructor takes back the program folder and
 * the log clock; as these are set program-wide, two of these objects alive together would disturb
 * each other.
 */
#include "TestFolder.h"

#include "Globals.h"
#include "ProgramFolder.h"
#include "SysLog.h"

#include <QFile>

TestFolder::TestFolder()
{
    SetProgramFolder(m_dir.path());
    G_EndRequested = false;
    G_SettingsPath.clear();
    G_ModelType = model::FType;
    G_LastError = 0;
    G_LastErrorText.clear();
}

TestFolder::~TestFolder()
{
    SetProgramFolder(QString());
    SetLogClock({});
}

void TestFolder::installDataFiles() const
{
    for (const char *name : {"DEFAULT.CFG", "Step1.bmp", "Step2.bmp", "Step3.bmp"}) {
        const QString file = QString::fromLatin1(name);
        // QFile::copy does not overwrite, so an earlier copy has to go first.
        QFile::remove(filePath(file));
        QFile::copy(BuildBinDir() + QLatin1Char('/') + file, filePath(file));
    }
}

void TestFolder::writeBytes(const QString &name, const QByteArray &bytes) const
{
    QFile file(filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray TestFolder::readBytes(const QString &name) const
{
    QFile file(filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString BuildBinDir()
{
    return QStringLiteral(CV7F_BIN_DIR);
}

QString SourceDir()
{
    return QStringLiteral(CV7F_SOURCE_DIR);
}
