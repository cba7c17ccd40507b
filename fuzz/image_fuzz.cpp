// Reads arbitrary device memory images: the reader must stay inside the image and either fail
// cleanly or give a record whose own image reads back.
#include "CodeTables.h"
#include "DeviceSettings.h"
#include "EepromImage.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

void fillTables()
{
    CodeTables tables;
    PrepareCodeList(tables.freeMsgCode);
    PrepareCodeList(tables.freeMsgChar);
    PrepareCodeList(tables.extMsgCode);
    PrepareCodeList(tables.extMsgChar);
    AddCodeEntry(tables.freeMsgCode, tables.freeMsgChar, QStringLiteral("11"), QStringLiteral("ｱ ｱ"));
    AddCodeEntry(tables.freeMsgCode, tables.freeMsgChar, QStringLiteral("16"), QStringLiteral(") )"));
    AddCodeEntry(tables.extMsgCode, tables.extMsgChar, QStringLiteral("31"), QStringLiteral("＊ ＊"));
    for (CStringList *list :
         {&tables.freeMsgCode, &tables.freeMsgChar, &tables.extMsgCode, &tables.extMsgChar})
        list->SetSorted(true);
    G_CodeTables = tables;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fillTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::array<quint8, eeprom::kBufferSize> image{};
    std::memcpy(image.data(), data, std::min(size, image.size()));

    DeviceSettings record;
    SetDefaultSettings(record, 6);
    ImageError error;
    if (!ReadEepromImage(image, record, &error)) {
        if (error.description.isEmpty())
            std::abort();
        return 0;
    }

    // Every field the reader fills fits the image again: a build can only fail on size.
    std::array<quint8, eeprom::kBufferSize> rebuilt{};
    const qint32 length = BuildEepromImage(record, rebuilt, &error);
    if (length == eeprom::kBuildFailed) {
        if (!error.description.contains(QStringLiteral("最大サイズ")))
            std::abort();
        return 0;
    }
    if (length < 170 || length > eeprom::kMaxLength)
        std::abort();
    DeviceSettings again;
    SetDefaultSettings(again, 6);
    if (!ReadEepromImage(rebuilt, again, &error))
        std::abort();
    // Numbers and dial strings survive a second trip unchanged.
    if (again.strTelNum != record.strTelNum || again.strCenter != record.strCenter ||
        again.lngCT != record.lngCT || again.intTelType != record.intTelType ||
        again.intCircuit != record.intCircuit)
        std::abort();
    return 0;
}
