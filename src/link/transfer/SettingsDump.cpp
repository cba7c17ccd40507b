/*
 * Turns a memory image into labelled text, one pass from top to bottom: fixed-position bytes
 * first, then the raw image, then the strings reached through two-byte addresses stored in the
 * image. The helpers split that work: one reads a byte, one reads an address, one follows it to
 * the string's end. Only the message strings are also decoded to text; the others stay
 * hexadecimal.
 */
#include "SettingsDump.h"

#include "ComuniStatus.h"
#include "DialString.h"
#include "MessageCode.h"

#include <array>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString hex2(EepromView image, int index)
{
    return ByteToHex(image[static_cast<size_t>(index)]);
}

// Low byte first: 34 12 gives 0x34 + 256 × 0x12 = 0x1234. The caller must keep index + 1 inside
// the buffer.
int word(EepromView image, int index)
{
    return image[static_cast<size_t>(index)] + 256 * image[static_cast<size_t>(index) + 1];
}

// The packed string at p in hexadecimal, up to and including the first byte that holds an end
// nibble (or the end of the buffer).
QString codeString(EepromView image, int p)
{
    QString hex;
    for (int i = p; i >= 0 && i < eeprom::kBufferSize; ++i) {
        const quint8 byte = image[static_cast<size_t>(i)];
        hex += ByteToHex(byte);
        // F in either half ends the string, and that byte is kept: 12 3F 45 gives 123F.
        if (byte >= 0xF0 || (byte & 0x0F) == 0x0F)
            break;
    }
    return hex;
}

// The order must match the address table at kSikibetuAt, because the same index picks both label
// and address.
const std::array<QString, 13> kMessageLabels = {
    QStringLiteral("識別コード："),   QStringLiteral("入力１ＯＮ："),   QStringLiteral("入力１ＯＦＦ："),
    QStringLiteral("入力２ＯＮ："),   QStringLiteral("入力２ＯＦＦ："), QStringLiteral("入力３ＯＮ："),
    QStringLiteral("入力３ＯＦＦ："), QStringLiteral("入力４ＯＮ："),   QStringLiteral("入力４ＯＦＦ："),
    QStringLiteral("全解除："),       QStringLiteral("停電："),         QStringLiteral("復電："),
    QStringLiteral("定期通報："),
};

const QString kFullWidthDigits = QStringLiteral("０１２３４５６７８９");

} // namespace

QString ComposeSettingsDump(EepromView image, qint32 length)
{
    QString text = QStringLiteral("Corvane 7F") + QStringLiteral("の設定") + kCrLf + kCrLf;

    for (int i = 1; i <= 5; ++i)
        text += QStringLiteral("設定情報") + QString::number(i) + QStringLiteral("　　　：") +
                hex2(image, eeprom::kBits1At + i - 1) + kCrLf;
    text += QStringLiteral("接点 　　　　　：") + hex2(image, eeprom::kInputTypeAt) + kCrLf;
    text += QStringLiteral("必ず通報 　　　：") + hex2(image, eeprom::kMustCallAt) + kCrLf;
    for (int i = 1; i <= 6; ++i) {
        const int at = eeprom::kTelNumAt + eeprom::kTelNumBytes * (i - 1);
        text += QStringLiteral("電話番号") + QString::number(i) + QStringLiteral("　　　：") +
                BytesToHex(image.subspan(static_cast<size_t>(at), eeprom::kTelNumBytes)) + kCrLf;
    }
    text += QStringLiteral("文字送信待ち時間:") + hex2(image, eeprom::kCharWaitAt) + kCrLf;
    text += QStringLiteral("アボートタイマー:") + hex2(image, eeprom::kAbortTimerAt) + kCrLf;
    text += QStringLiteral("呼出タイマー:") + hex2(image, eeprom::kCallTimerAt) + kCrLf;
    for (int i = 1; i <= 4; ++i) {
        // Two-byte times are stored low byte first but printed high byte first: 2C 01 appears as
        // 012C.
        const int at = eeprom::kJudgeTimeAt + 2 * (i - 1);
        text += QStringLiteral("チャタリング時間") + QString::number(i) + QStringLiteral(":") +
                hex2(image, at + 1) + hex2(image, at) + kCrLf;
    }
    text += QStringLiteral("停電判定時間:") + hex2(image, eeprom::kBlackOutTimeAt + 1) +
            hex2(image, eeprom::kBlackOutTimeAt) + kCrLf;
    text += QStringLiteral("リダイヤル数:") + hex2(image, eeprom::kRedialAt) + kCrLf;
    text += QStringLiteral("定期通報時間:") + hex2(image, eeprom::kRegularTimeAt) + kCrLf;

    // A negative length shows no bytes and an oversized one is cut, as first() must not reach past
    // the view.
    const qint32 shown = qBound<qint32>(0, length, eeprom::kBufferSize);
    text += QStringLiteral("外部EEPROMﾃﾞｰﾀ ：") + BytesToHex(image.first(static_cast<size_t>(shown))) + kCrLf;

    // The identification code and the twelve messages, each with its text; an empty one leaves
    // only its label, so the next label follows on the same line.
    for (int i = 0; i < static_cast<int>(kMessageLabels.size()); ++i) {
        text += kMessageLabels[static_cast<size_t>(i)];
        const int p = word(image, eeprom::kSikibetuAt + 2 * i);
        if (p != 0) {
            const QString code = codeString(image, p);
            text += code + QStringLiteral("[") + DecodeMessage(HexToDialString(code)) + QStringLiteral("]") +
                    kCrLf;
        }
    }

    // Numbered from ０, unlike the telephone numbers above, and each line is ended even when its
    // address is zero.
    for (int i = 0; i < 6; ++i) {
        text += QStringLiteral("携帯メールセンター") + kFullWidthDigits[i] + QStringLiteral("：");
        const int p = word(image, eeprom::kCenterAt + 2 * i);
        if (p != 0)
            text += codeString(image, p);
        text += kCrLf;
    }

    text += QStringLiteral("認証用電話番号：") + kCrLf;
    // kRecTableAt holds the address of a table, not of a string. Its two-byte entries are followed
    // until a zero one; the bound on entry + 1 stops a table without that end at the buffer's
    // edge.
    for (int entry = word(image, eeprom::kRecTableAt); entry >= 0 && entry + 1 < eeprom::kBufferSize;
         entry += 2) {
        const int p = word(image, entry);
        if (p == 0)
            break;
        text += codeString(image, p) + kCrLf;
    }
    return text;
}

QString CurrentSettingsDump()
{
    // Zeroed first, so an address the builder leaves unwritten reads as no string.
    std::array<quint8, eeprom::kBufferSize> image{};
    const qint32 length = MakeOutsideEEPROMData(image);
    return ComposeSettingsDump(image, length);
}
