#include "DecodeCommand.h"

#include "Console.h"
#include "DeviceSettings.h"
#include "EepromImage.h"
#include "ExitStatus.h"
#include "Globals.h"
#include "ModelOption.h"
#include "OutputFiles.h"
#include "RecordAsShown.h"
#include "TextFile.h"

#include <algorithm>
#include <array>

namespace {

const QString kOutput = QStringLiteral("o");
const QString kForce = QStringLiteral("force");

// The image length is kept at bytes 32 and 33; an image shorter than that says nothing.
constexpr int kLengthEnd = eeprom::kLengthAt + 2;

} // namespace

QString DecodeCommand::description() const
{
    return QStringLiteral("メモリイメージを読み取り、本体から読み込んだときと同じ設定ファイルにします。");
}

QList<QCommandLineOption> DecodeCommand::options() const
{
    return {QCommandLineOption(kOutput,
                               QStringLiteral("設定ファイルをここに保存する（省略時は内容を標準出力へ）"),
                               QStringLiteral("SETTINGS.INI")),
            ModelOption(QStringLiteral("イメージの機種（省略時は F）")),
            QCommandLineOption(
                kForce, QStringLiteral("既にある設定ファイルを上書きする（元のファイルは backup.ini へ）"))};
}

int DecodeCommand::execute(const QStringList &args)
{
    QCommandLineParser parser;
    if (const std::optional<int> end = begin(parser, args, 1))
        return *end;
    qint16 modelType = 0;
    QString problem;
    if (!ReadModelOption(parser, modelType, &problem))
        return usageError(problem);
    const QString output = parser.value(kOutput);
    if (parser.isSet(kOutput) && RefuseExistingFile(output, parser.isSet(kForce)))
        return exitstatus::Failed;

    const QString path = parser.positionalArguments().at(0);
    FileError error;
    const std::optional<QByteArray> bytes = textfile::readBytes(path, &error);
    if (!bytes) {
        console::err(QStringLiteral("イメージファイルを読めませんでした: ") + path + QStringLiteral("（") +
                     error.text + QStringLiteral("）"));
        return exitstatus::Failed;
    }
    if (bytes->size() < kLengthEnd || bytes->size() > eeprom::kMaxLength) {
        console::err(QStringLiteral("メモリイメージではありません（%1 バイト）: ").arg(bytes->size()) + path);
        return exitstatus::Failed;
    }

    // What the file does not cover reads as erased memory, as a fresh device's does.
    std::array<quint8, eeprom::kBufferSize> image;
    image.fill(0xFF);
    std::copy(bytes->cbegin(), bytes->cend(), reinterpret_cast<char *>(image.data()));
    // The checks a read from the device makes on the length before it parses anything.
    if (image[eeprom::kLengthAt + 1] == 0xFF) {
        console::err(QStringLiteral("設定の書き込まれていないメモリのイメージです: ") + path);
        return exitstatus::Failed;
    }
    const int length = image[eeprom::kLengthAt] + 256 * image[eeprom::kLengthAt + 1];
    if (length >= eeprom::kMaxLength || length > bytes->size()) {
        console::err(QStringLiteral("イメージの長さ（%1 バイト）がファイル（%2 バイト）と合いません: ")
                         .arg(length)
                         .arg(bytes->size()) +
                     path);
        return exitstatus::Failed;
    }

    // The reader follows the offsets wherever they lead; in a file they must stay within the
    // length the image gives itself, or the settings would come from bytes the file never held.
    if (const QString outside = ImageOutsideItsLength(image, length); !outside.isEmpty()) {
        console::err(QStringLiteral("メモリイメージが壊れています: ") + path + QStringLiteral("（") + outside +
                     QStringLiteral("）"));
        return exitstatus::Failed;
    }

    DeviceSettings read;
    SetDefaultSettings(read, modelType);
    // A failure is reported by the reader itself.
    if (!ReadEepromImageReported(image, read))
        return exitstatus::Failed;
    const DeviceSettings record = RecordAsShown(read);

    if (!parser.isSet(kOutput))
        return PrintSettingsFile(record) ? exitstatus::Done : exitstatus::Failed;
    return SaveSettingsAs(output, parser.isSet(kForce), record) ? exitstatus::Done : exitstatus::Failed;
}
