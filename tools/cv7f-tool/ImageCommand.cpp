/*
 * Turns a settings file into its memory image and delivers it either as hex text on standard
 * output or as raw bytes in the file given with -o. Both forms come from the same byte array, cut
 * to the length the image builder reports.
 */
#include "ImageCommand.h"

#include "ComuniStatus.h"
#include "Console.h"
#include "DeviceSettings.h"
#include "EepromImage.h"
#include "ExitStatus.h"
#include "OutputFiles.h"
#include "RecordAsShown.h"

#include <array>
#include <span>

namespace {
const QString kOutput = QStringLiteral("o");
constexpr int kBlockSize = 32;
} // namespace

QString ImageHexText(const QByteArray &image)
{
    const auto bytes =
        std::span(reinterpret_cast<const quint8 *>(image.constData()), static_cast<size_t>(image.size()));
    QStringList lines;
    for (size_t at = 0; at < bytes.size(); at += kBlockSize) {
        // The last line may be short: 70 bytes give lines at 0, 32 and 64 holding 32, 32 and 6
        // bytes.
        const size_t count = std::min<size_t>(kBlockSize, bytes.size() - at);
        // Four digits is a minimum width, so offset 32 becomes "0020: ". toUpper covers only this
        // address prefix, not the data digits.
        lines << QStringLiteral("%1: ").arg(at, 4, 16, QLatin1Char('0')).toUpper() +
                     BytesToHex(bytes.subspan(at, count));
    }
    return lines.join(QLatin1Char('\n'));
}

QString ImageCommand::description() const
{
    return QStringLiteral(
        "設定ファイルを開き、本体に転送されるメモリイメージ（0 番地から長さの分）を作ります。");
}

QList<QCommandLineOption> ImageCommand::options() const
{
    return {QCommandLineOption(kOutput,
                               QStringLiteral("イメージをこのファイルに書く（省略時は 16 進数で標準出力へ）"),
                               QStringLiteral("FILE"))};
}

int ImageCommand::execute(const QStringList &args)
{
    QCommandLineParser parser;
    ImageOfFile built;
    if (const std::optional<int> end = beginFileImage(parser, args, built))
        return *end;
    const QByteArray bytes(reinterpret_cast<const char *>(built.image.data()), built.length);

    if (!parser.isSet(kOutput)) {
        console::out(ImageHexText(bytes));
        return exitstatus::Done;
    }
    return WriteBinaryFile(parser.value(kOutput), bytes) ? exitstatus::Done : exitstatus::Failed;
}
