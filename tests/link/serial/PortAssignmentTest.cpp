// Which device each port stands for: the stored map, the first-use adapter, the defaults, one
// device for one port, and what storing a choice keeps.
#include "PortAssignment.h"

#include "MadeUpAdapters.h"
#include "MemorySerial.h"
#include "NamedCase.h"
#include "PortPreferences.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "TestFolder.h"
#include "mdlComm.h"

#include <QDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

using ports::Source;

// An on-board UART: a serial device, but no adapter a technician plugs in.
comm::SerialDeviceInfo onboard()
{
    return {
        QStringLiteral("/dev/ttyS0"), QString(), QString(), QString(), QString(), std::nullopt, std::nullopt};
}

struct Expected
{
    QString path;
    Source source;
};

struct ResolveCase
{
    const char *name;
    std::optional<QMap<int, QString>> stored;
    QList<comm::SerialDeviceInfo> devices;
    qint16 storedPort;
    // The ports that do not keep /dev/ttyUSB(n-1) as their default.
    std::map<int, Expected> changed;
};

class Resolve : public ::testing::TestWithParam<ResolveCase>
{
};

TEST_P(Resolve, givesEachPortItsDevice)
{
    const ResolveCase &c = GetParam();
    const auto resolved = ports::resolve(ports::PortState{c.stored, c.devices, c.storedPort});
    for (int n = 1; n <= ports::kPorts; ++n) {
        const auto it = c.changed.find(n);
        const Expected expected =
            it != c.changed.end() ? it->second : Expected{ports::defaultDevice(n), Source::Default};
        EXPECT_EQ(resolved[n].path, expected.path) << "COM" << n;
        EXPECT_EQ(resolved[n].source, expected.source) << "COM" << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Resolve,
    ::testing::Values(
        ResolveCase{"nothingStoredNothingPlugged", std::nullopt, {}, 1, {}},
        // One adapter and no map yet: the stored port gets it, by its stable name.
        ResolveCase{
            "firstUseOneAdapter", std::nullopt, {cdc(), onboard()}, 3, {{3, {kCdcById, Source::FirstUse}}}},
        ResolveCase{"firstUseNotWithTwoAdapters", std::nullopt, {ftdi(), cdc()}, 3, {}},
        // The adapter is /dev/ttyUSB0, the default of COM1: it is COM2's now, and COM1 has none.
        ResolveCase{"firstUseTakesTheDefaultOfAnotherPort",
                    std::nullopt,
                    {ftdi()},
                    2,
                    {{2, {kFtdiById, Source::FirstUse}}, {1, {QString(), Source::None}}}},
        // Once a map has been chosen, even an empty one, the single adapter decides nothing.
        ResolveCase{"noFirstUseOnceAMapIsChosen", QMap<int, QString>{}, {cdc()}, 1, {}},
        ResolveCase{"storedStableNameTakesTheDefaultOfAnotherPort",
                    QMap<int, QString>{{3, kFtdiById}},
                    {ftdi()},
                    1,
                    {{3, {kFtdiById, Source::Stored}}, {1, {QString(), Source::None}}}},
        // Unplugged, the adapter cannot be matched to /dev/ttyUSB0: COM1 keeps its default.
        ResolveCase{"storedDeviceThatIsNotPlugged",
                    QMap<int, QString>{{3, kFtdiById}, {5, QStringLiteral("/dev/pts/4")}},
                    {},
                    1,
                    {{3, {kFtdiById, Source::Stored}}, {5, {QStringLiteral("/dev/pts/4"), Source::Stored}}}}),
    named::CaseName());

struct AssignCase
{
    const char *name;
    QMap<int, QString> before;
    int port;
    QString device;
    QMap<int, QString> after;
};

class Assign : public ::testing::TestWithParam<AssignCase>
{
};

TEST_P(Assign, storesStableNamesAndGivesADeviceToOnePort)
{
    const AssignCase &c = GetParam();
    EXPECT_EQ(ports::assign(c.before, c.port, c.device, {ftdi(), cdc(), onboard()}), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Assign,
    ::testing::Values(
        AssignCase{"byIdNamePreferred", {}, 2, QStringLiteral("/dev/ttyUSB0"), {{2, kFtdiById}}},
        AssignCase{"deviceWithoutStableNameByPath",
                   {},
                   4,
                   QStringLiteral("/dev/ttyS0"),
                   {{4, QStringLiteral("/dev/ttyS0")}}},
        AssignCase{"deviceNotPresentAsGiven",
                   {},
                   1,
                   QStringLiteral("/dev/pts/7"),
                   {{1, QStringLiteral("/dev/pts/7")}}},
        AssignCase{"noneRemovesTheEntry", {{1, kCdcById}, {2, kFtdiById}}, 1, QString(), {{2, kFtdiById}}},
        // The same adapter by its path: the port that had it by its stable name lets it go.
        AssignCase{"movedFromAnotherPort",
                   {{1, kFtdiById}, {2, kCdcById}},
                   5,
                   QStringLiteral("/dev/ttyUSB0"),
                   {{2, kCdcById}, {5, kFtdiById}}},
        AssignCase{"portOutsideTheNineChangesNothing", {{1, kCdcById}}, 10, kFtdiById, {{1, kCdcById}}}),
    named::CaseName());

TEST(DeviceLabel, namesWhatIsKnownOfTheDevice)
{
    EXPECT_EQ(ports::deviceLabel(ftdi()),
              QStringLiteral("/dev/ttyUSB0  FT232R USB UART, FTDI, S/N A10K3, 0403:6001"));
    EXPECT_EQ(ports::deviceLabel(cdc()), QStringLiteral("/dev/ttyACM0  Corvane CDC, 2e8a:000a"));
    EXPECT_EQ(ports::deviceLabel(onboard()), QStringLiteral("/dev/ttyS0"));
}

// Storing one port on the preferences file of a machine with one adapter plugged in.
class StoreAssignment : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend.deviceList = {ftdi()};
        backend.device(ftdi().path);
        ASSERT_TRUE(prefs::setComPort(GetPrefsPath(), 1));
    }

    TestFolder folder;
    comm::MemorySerialBackend backend;
};

TEST_F(StoreAssignment, anotherPortKeepsTheFirstUseAdapter)
{
    ASSERT_TRUE(ports::storeAssignment(GetPrefsPath(), 4, QStringLiteral("/dev/pts/3")));
    EXPECT_EQ(prefs::portMap(GetPrefsPath()),
              (QMap<int, QString>{{1, kFtdiById}, {4, QStringLiteral("/dev/pts/3")}}));
}

TEST_F(StoreAssignment, noneLeavesAChosenMapWithTheDefault)
{
    ASSERT_TRUE(ports::storeAssignment(GetPrefsPath(), 1, QString()));
    EXPECT_EQ(prefs::portMap(GetPrefsPath()), (QMap<int, QString>{}));
    const auto resolved = ports::resolve(ports::currentState(GetPrefsPath()));
    EXPECT_EQ(resolved[1].path, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(resolved[1].source, Source::Default);
}

TEST_F(StoreAssignment, aRelativePathIsStoredWhole)
{
    ASSERT_TRUE(ports::storeAssignment(GetPrefsPath(), 2, QStringLiteral("ttyCV7")));
    EXPECT_EQ(prefs::portMap(GetPrefsPath())->value(2),
              QDir::current().absoluteFilePath(QStringLiteral("ttyCV7")));
}

// A scan of the ports answers from one reading: a port stored while it runs (the assignment
// window of another program, a hand-edited file) counts from the next scan on.
TEST_F(StoreAssignment, aScanKeepsTheDevicesItStartedWithAndTheNextScanSeesTheChange)
{
    ASSERT_TRUE(ports::storeAssignment(GetPrefsPath(), 2, QStringLiteral("/dev/pts/7")));
    {
        const HeldPortDevices scan;
        ASSERT_TRUE(ports::storeAssignment(GetPrefsPath(), 2, QStringLiteral("/dev/pts/8")));
        EXPECT_EQ(CommDevicePath(2), QStringLiteral("/dev/pts/7"));
        EXPECT_EQ(CommDevicePath(1), kFtdiById);
        EXPECT_EQ(CommDevicePath(0), QString());
        {
            const HeldPortDevices inner;
            EXPECT_EQ(CommDevicePath(2), QStringLiteral("/dev/pts/8"));
        }
        EXPECT_EQ(CommDevicePath(2), QStringLiteral("/dev/pts/7"));
    }
    EXPECT_EQ(CommDevicePath(2), QStringLiteral("/dev/pts/8"));
}

} // namespace
