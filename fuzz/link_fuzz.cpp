// The device's replies as the fuzzer's bytes: the transfer engine reads from and writes to a
// device on a memory port whose every reply comes from the input (model codes, version lines,
// blocks, acknowledgements, noise, replies cut short or running on, missing CRs), and the line
// monitor assembles the same bytes into event lines.
//
// Input: one byte of choices, then the reply script (see ReplyScript: length byte, bytes, …).
//   bit 0: a read (else a write); bit 1: the device falls silent when the script ends (else it
//   hangs up); bit 2: the port is found by detection (else the fixed port).
//
// Properties: no crash and no access outside a buffer (the sanitizers); every transfer ends, with
// success, failure or refusal, within a bounded number of port calls and without real waits; a
// write sends only blocks of its own image, each as the image holds it; a read that reports
// success has replaced the record with what the image reader makes of the device's bytes, and
// any other read leaves the record as it was.
#include "CodeTables.h"
#include "ComuniStatus.h"
#include "DeviceSettings.h"
#include "EepromImage.h"
#include "FuzzToolkit.h"
#include "Globals.h"
#include "MonitorLine.h"
#include "PortPreferences.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "ReplyScript.h"
#include "TransferEngine.h"
#include "TransferProtocol.h"
#include "mdlComm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Far more than any transfer of a 4096-byte image needs, however its replies come.
constexpr qint64 kMaxPortCalls = 200000;
const QString kPort = QStringLiteral("mem/COM3");

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "link_fuzz: %s\n", what);
        std::abort();
    }
}

struct Setup
{
    QTemporaryDir folder{QFileInfo(QStringLiteral("/dev/shm")).isDir()
                             ? QStringLiteral("/dev/shm/cv7f-fuzz-XXXXXX")
                             : QDir::tempPath() + QStringLiteral("/cv7f-fuzz-XXXXXX")};
    FuzzToolkit kit;
    DeviceSettings site;
    std::array<quint8, eeprom::kBufferSize> image{};
    qint32 length = 0;
};

Setup *g_setup = nullptr;

DeviceSettings siteSettings()
{
    DeviceSettings s;
    SetDefaultSettings(s, model::FType);
    s.intTelType(1) = teltype::Voice;
    s.strTelNum(1) = QStringLiteral("0312345678");
    s.strCenter(1) = QStringLiteral("D9");
    s.intTelType(2) = teltype::RingHangUp;
    s.strTelNum(2) = QStringLiteral("0451112222");
    s.strCenter(2) = QStringLiteral("D9");
    s.strMessage(1) = QStringLiteral("ﾆﾕｳﾘﾖｸ1ON");
    return s;
}

// A write sends "WOhhhh\r" for a block of its image and then that block's 32 bytes.
void checkWrites(const QList<QByteArray> &messages, const Setup &s)
{
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QByteArray &m = messages[i];
        if (!m.startsWith("WO"))
            continue;
        check(m.size() == 7 && m.endsWith('\r'), "a write request of the wrong form");
        bool ok = false;
        const int address = m.mid(2, 4).toInt(&ok, 16);
        check(ok && address >= 0x20 && address % 32 == 0 && address < s.length,
              "a write request outside the image");
        if (i + 1 < messages.size() && !messages[i + 1].startsWith("RO") &&
            !messages[i + 1].startsWith("WO")) {
            const QByteArray block(reinterpret_cast<const char *>(s.image.data()) + address, 32);
            check(messages[i + 1] == block, "a block sent that is not the image's");
        }
    }
}

void fuzzMonitorLines(const QByteArray &bytes)
{
    monitor::LineAssembler lines;
    for (qsizetype at = 0; at < bytes.size(); at += 7) {
        for (const QString &line : lines.feed(bytes.mid(at, 7)))
            check(line.size() <= monitor::LineAssembler::kMaxLineLength, "a monitor line over the cap");
        check(lines.pending().size() <= monitor::LineAssembler::kMaxLineLength,
              "the monitor's pending text over the cap");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // The port map of the preferences file, as cv7f and cv7f-tool have it.
    ports::usePreferencesPortMap();
    g_setup = new Setup;
    Setup &s = *g_setup;
    check(s.folder.isValid(), "no temporary folder");
    SetProgramFolder(s.folder.path());
    setToolkit(&s.kit);
    QString reason;
    check(LoadCodeTablesFrom(QStringLiteral(CV7F_SOURCE_DIR "/data/DEFAULT.CFG.utf8"), G_CodeTables, &reason),
          "DEFAULT.CFG does not load");
    QMap<int, QString> map;
    for (int n = 1; n <= 9; ++n)
        map.insert(n, n == 3 ? kPort : QStringLiteral("/nonexistent/cv7f-fuzz/COM%1").arg(n));
    check(prefs::setPortMap(GetPrefsPath(), map), "the port map is not stored");
    SetComPort(3);
    SetComAuto(false);
    SetTransferLogFileEnabled(false);
    s.site = siteSettings();
    s.length = BuildEepromImage(s.site, s.image);
    check(s.length > 0, "the site's image does not build");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 16384)
        return 0;
    Setup &s = *g_setup;
    const bool readMode = data[0] & 1;
    const ReplyScript::End end = (data[0] & 2) ? ReplyScript::End::Silence : ReplyScript::End::HangUp;
    const bool detect = data[0] & 4;
    const QByteArray script(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    fuzzMonitorLines(script);

    ResetCommPorts();
    G_ModelType = model::FType;
    G_Settings = s.site;
    G_DeviceVersion.clear();
    comm::MemorySerialBackend ports;
    ReplyScript replies(ports, ports.device(kPort), script, end);
    qint16 result = 0;
    bool replaced = false;
    std::array<quint8, eeprom::kBufferSize> deviceBytes{};
    DeviceBackup backup;
    {
        TransferEngine engine;
        engine.M_IsReadMode = readMode;
        engine.SetPortChoice(TransferEngine::PortChoice{detect, 3});
        engine.SetBackupFolder(s.folder.filePath(QStringLiteral("backups")));
        replies.onGiveUp = [&engine] { engine.M_IsCanceled = true; };
        result = engine.Prepare() ? engine.BeginTransfer() : TransferEngine::kFailed;
        engine.ClosePort();
        replaced = engine.SettingsReplaced();
        deviceBytes = engine.bytData;
        backup = engine.PreviousMemory();
    }
    // The backups of a write go, so that a long campaign does not fill the disk.
    if (!backup.binPath.isEmpty())
        QFile::remove(backup.binPath);
    if (!backup.iniPath.isEmpty())
        QFile::remove(backup.iniPath);

    check(result == TransferEngine::kDone || result == TransferEngine::kVersionRefused ||
              result == TransferEngine::kFailed,
          "a transfer result outside its set");
    check(ports.calls() <= kMaxPortCalls, "a transfer that does not end");

    if (!readMode) {
        checkWrites(replies.received(), s);
        check(G_Settings == s.site, "a write changed the record");
        return 0;
    }
    if (replaced) {
        check(result == TransferEngine::kDone, "the record replaced by a read that did not succeed");
        DeviceSettings expected;
        SetDefaultSettings(expected, G_ModelType);
        check(ReadEepromImage(deviceBytes, expected), "the record replaced from bytes the reader rejects");
        check(G_Settings == expected, "the record is not what the reader makes of the device's bytes");
    } else {
        check(G_Settings == s.site, "a read that gave nothing changed the record");
    }
    return 0;
}
