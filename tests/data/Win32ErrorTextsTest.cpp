// The Win32 error-text table: exactly the codes the program reports, with the texts that appear
// in SYSTEM.LOG and the error boxes.
#include "Cp932.h"
#include "PrintQString.h"
#include "Win32Errors.h"

#include <QSet>
#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

// One row of the expected list. The tests look texts up by the code alone; the constant is there
// so that a failure can name the error instead of giving just a number.
struct Listed
{
    // Signed, so that the same type also holds the negative codes probed further down.
    qint32 code;
    // Goes into failure messages and traces only. It is compared with nothing, so a misspelt name
    // here fails no test and merely misleads whoever reads the output.
    const char *constant;
};

// Every code the table must hold, with its Win32 constant.
const Listed kListed[] = {
    {1, "ERROR_INVALID_FUNCTION"},
    {2, "ERROR_FILE_NOT_FOUND"},
    {5, "ERROR_ACCESS_DENIED"},
    {6, "ERROR_INVALID_HANDLE"},
    {7, "ERROR_ARENA_TRASHED"},
    {9, "ERROR_INVALID_BLOCK"},
    {10, "ERROR_BAD_ENVIRONMENT"},
    {11, "ERROR_BAD_FORMAT"},
    {12, "ERROR_INVALID_ACCESS"},
    {13, "ERROR_INVALID_DATA"},
    {15, "ERROR_INVALID_DRIVE"},
    {16, "ERROR_CURRENT_DIRECTORY"},
    {20, "ERROR_BAD_UNIT"},
    {22, "ERROR_BAD_COMMAND"},
    {23, "ERROR_CRC"},
    {24, "ERROR_BAD_LENGTH"},
    {31, "ERROR_GEN_FAILURE"},
    {38, "ERROR_HANDLE_EOF"},
    {39, "ERROR_HANDLE_DISK_FULL"},
    {52, "ERROR_DUP_NAME"},
    {53, "ERROR_BAD_NETPATH"},
    {55, "ERROR_DEV_NOT_EXIST"},
    {57, "ERROR_ADAP_HDW_ERR"},
    {58, "ERROR_BAD_NET_RESP"},
    {60, "ERROR_BAD_REM_ADAP"},
    {66, "ERROR_BAD_DEV_TYPE"},
    {67, "ERROR_BAD_NET_NAME"},
    {80, "ERROR_FILE_EXISTS"},
    {82, "ERROR_CANNOT_MAKE"},
    {83, "ERROR_FAIL_I24"},
    {85, "ERROR_ALREADY_ASSIGNED"},
    {86, "ERROR_INVALID_PASSWORD"},
    {87, "ERROR_INVALID_PARAMETER"},
    {101, "ERROR_EXCL_SEM_ALREADY_OWNED"},
    {104, "ERROR_INVALID_AT_INTERRUPT_TIME"},
    {107, "ERROR_DISK_CHANGE"},
    {108, "ERROR_DRIVE_LOCKED"},
    {109, "ERROR_BROKEN_PIPE"},
    {111, "ERROR_BUFFER_OVERFLOW"},
    {112, "ERROR_DISK_FULL"},
    {114, "ERROR_INVALID_TARGET_HANDLE"},
    {117, "ERROR_INVALID_CATEGORY"},
    {118, "ERROR_INVALID_VERIFY_SWITCH"},
    {119, "ERROR_BAD_DRIVER_LEVEL"},
    {120, "ERROR_CALL_NOT_IMPLEMENTED"},
    {122, "ERROR_INSUFFICIENT_BUFFER"},
    {123, "ERROR_INVALID_NAME"},
    {124, "ERROR_INVALID_LEVEL"},
    {129, "ERROR_CHILD_NOT_COMPLETE"},
    {130, "ERROR_DIRECT_ACCESS_HANDLE"},
    {133, "ERROR_IS_JOIN_TARGET"},
    {134, "ERROR_IS_JOINED"},
    {135, "ERROR_IS_SUBSTED"},
    {138, "ERROR_JOIN_TO_JOIN"},
    {142, "ERROR_BUSY_DRIVE"},
    {144, "ERROR_DIR_NOT_ROOT"},
    {145, "ERROR_DIR_NOT_EMPTY"},
    {146, "ERROR_IS_SUBST_PATH"},
    {147, "ERROR_IS_JOIN_PATH"},
    {149, "ERROR_IS_SUBST_TARGET"},
    {151, "ERROR_INVALID_EVENT_COUNT"},
    {153, "ERROR_INVALID_LIST_FORMAT"},
    {157, "ERROR_DISCARDED"},
    {159, "ERROR_BAD_THREADID_ADDR"},
    {160, "ERROR_BAD_ARGUMENTS"},
    {161, "ERROR_BAD_PATHNAME"},
    {170, "ERROR_BUSY"},
    {173, "ERROR_CANCEL_VIOLATION"},
    {174, "ERROR_ATOMIC_LOCKS_NOT_SUPPORTED"},
    {180, "ERROR_INVALID_SEGMENT_NUMBER"},
    {182, "ERROR_INVALID_ORDINAL"},
    {183, "ERROR_ALREADY_EXISTS"},
    {186, "ERROR_INVALID_FLAG_NUMBER"},
    {188, "ERROR_INVALID_STARTING_CODESEG"},
    {189, "ERROR_INVALID_STACKSEG"},
    {190, "ERROR_INVALID_MODULETYPE"},
    {191, "ERROR_INVALID_EXE_SIGNATURE"},
    {192, "ERROR_EXE_MARKED_INVALID"},
    {193, "ERROR_BAD_EXE_FORMAT"},
    {194, "ERROR_ITERATED_DATA_EXCEEDS_64k"},
    {195, "ERROR_INVALID_MINALLOCSIZE"},
    {196, "ERROR_DYNLINK_FROM_INVALID_RING"},
    {197, "ERROR_IOPL_NOT_ENABLED"},
    {198, "ERROR_INVALID_SEGDPL"},
    {199, "ERROR_AUTODATASEG_EXCEEDS_64k"},
    {202, "ERROR_INFLOOP_IN_RELOC_CHAIN"},
    {203, "ERROR_ENVVAR_NOT_FOUND"},
    {206, "ERROR_FILENAME_EXCED_RANGE"},
    {209, "ERROR_INVALID_SIGNAL_NUMBER"},
    {230, "ERROR_BAD_PIPE"},
    {254, "ERROR_INVALID_EA_NAME"},
    {255, "ERROR_EA_LIST_INCONSISTENT"},
    {266, "ERROR_CANNOT_COPY"},
    {267, "ERROR_DIRECTORY"},
    {275, "ERROR_EAS_DIDNT_FIT"},
    {276, "ERROR_EA_FILE_CORRUPT"},
    {277, "ERROR_EA_TABLE_FULL"},
    {278, "ERROR_INVALID_EA_HANDLE"},
    {282, "ERROR_EAS_NOT_SUPPORTED"},
    {487, "ERROR_INVALID_ADDRESS"},
    {534, "ERROR_ARITHMETIC_OVERFLOW"},
    {994, "ERROR_EA_ACCESS_DENIED"},
    {996, "ERROR_IO_INCOMPLETE"},
    {997, "ERROR_IO_PENDING"},
    {1002, "ERROR_INVALID_MESSAGE"},
    {1003, "ERROR_CAN_NOT_COMPLETE"},
    {1004, "ERROR_INVALID_FLAGS"},
    {1006, "ERROR_FILE_INVALID"},
    {1007, "ERROR_FULLSCREEN_MODE"},
    {1009, "ERROR_BADDB"},
    {1010, "ERROR_BADKEY"},
    {1011, "ERROR_CANTOPEN"},
    {1012, "ERROR_CANTREAD"},
    {1013, "ERROR_CANTWRITE"},
    {1021, "ERROR_CHILD_MUST_BE_VOLATILE"},
    {1051, "ERROR_DEPENDENT_SERVICES_RUNNING"},
    {1052, "ERROR_INVALID_SERVICE_CONTROL"},
    {1057, "ERROR_INVALID_SERVICE_ACCOUNT"},
    {1059, "ERROR_CIRCULAR_DEPENDENCY"},
    {1063, "ERROR_FAILED_SERVICE_CONTROLLER_CONNECT"},
    {1064, "ERROR_EXCEPTION_IN_SERVICE"},
    {1065, "ERROR_DATABASE_DOES_NOT_EXIST"},
    {1071, "ERROR_INVALID_SERVICE_LOCK"},
    {1074, "ERROR_ALREADY_RUNNING_LKG"},
    {1076, "ERROR_BOOT_ALREADY_ACCEPTED"},
    {1078, "ERROR_DUPLICATE_SERVICE_NAME"},
    {1100, "ERROR_END_OF_MEDIA"},
    {1101, "ERROR_FILEMARK_DETECTED"},
    {1102, "ERROR_BEGINNING_OF_MEDIA"},
    {1106, "ERROR_INVALID_BLOCK_LENGTH"},
    {1107, "ERROR_DEVICE_NOT_PARTITIONED"},
    {1111, "ERROR_BUS_RESET"},
    {1114, "ERROR_DLL_INIT_FAILED"},
    {1117, "ERROR_IO_DEVICE"},
    {1119, "ERROR_IRQ_BUSY"},
    {1121, "ERROR_COUNTER_TIMEOUT"},
    {1122, "ERROR_FLOPPY_ID_MARK_NOT_FOUND"},
    {1123, "ERROR_FLOPPY_WRONG_CYLINDER"},
    {1124, "ERROR_FLOPPY_UNKNOWN_ERROR"},
    {1125, "ERROR_FLOPPY_BAD_REGISTERS"},
    {1126, "ERROR_DISK_RECALIBRATE_FAILED"},
    {1127, "ERROR_DISK_OPERATION_FAILED"},
    {1128, "ERROR_DISK_RESET_FAILED"},
    {1129, "ERROR_EOM_OVERFLOW"},
    {1200, "ERROR_BAD_DEVICE"},
    {1201, "ERROR_CONNECTION_UNAVAIL"},
    {1202, "ERROR_DEVICE_ALREADY_REMEMBERED"},
    {1204, "ERROR_BAD_PROVIDER"},
    {1205, "ERROR_CANNOT_OPEN_PROFILE"},
    {1206, "ERROR_BAD_PROFILE"},
    {1208, "ERROR_EXTENDED_ERROR"},
    {1209, "ERROR_INVALID_GROUPNAME"},
    {1210, "ERROR_INVALID_COMPUTERNAME"},
    {1211, "ERROR_INVALID_EVENTNAME"},
    {1212, "ERROR_INVALID_DOMAINNAME"},
    {1213, "ERROR_INVALID_SERVICENAME"},
    {1214, "ERROR_INVALID_NETNAME"},
    {1215, "ERROR_INVALID_SHARENAME"},
    {1216, "ERROR_INVALID_PASSWORDNAME"},
    {1217, "ERROR_INVALID_MESSAGENAME"},
    {1218, "ERROR_INVALID_MESSAGEDEST"},
    {1221, "ERROR_DUP_DOMAINNAME"},
    {1307, "ERROR_INVALID_OWNER"},
    {1308, "ERROR_INVALID_PRIMARY_GROUP"},
    {1310, "ERROR_CANT_DISABLE_MANDATORY"},
    {1315, "ERROR_INVALID_ACCOUNT_NAME"},
    {1318, "ERROR_GROUP_EXISTS"},
    {1324, "ERROR_ILL_FORMED_PASSWORD"},
    {1327, "ERROR_ACCOUNT_RESTRICTION"},
    {1328, "ERROR_INVALID_LOGON_HOURS"},
    {1329, "ERROR_INVALID_WORKSTATION"},
    {1331, "ERROR_ACCOUNT_DISABLED"},
    {1335, "ERROR_INVALID_SUB_AUTHORITY"},
    {1336, "ERROR_INVALID_ACL"},
    {1337, "ERROR_INVALID_SID"},
    {1338, "ERROR_INVALID_SECURITY_DESCR"},
    {1343, "ERROR_INVALID_ID_AUTHORITY"},
    {1344, "ERROR_ALLOTTED_SPACE_EXCEEDED"},
    {1345, "ERROR_INVALID_GROUP_ATTRIBUTES"},
    {1346, "ERROR_BAD_IMPERSONATION_LEVEL"},
    {1347, "ERROR_CANT_OPEN_ANONYMOUS"},
    {1348, "ERROR_BAD_VALIDATION_CLASS"},
    {1349, "ERROR_BAD_TOKEN_TYPE"},
    {1351, "ERROR_CANT_ACCESS_DOMAIN_INFO"},
    {1352, "ERROR_INVALID_SERVER_STATE"},
    {1353, "ERROR_INVALID_DOMAIN_STATE"},
    {1354, "ERROR_INVALID_DOMAIN_ROLE"},
    {1356, "ERROR_DOMAIN_EXISTS"},
    {1357, "ERROR_DOMAIN_LIMIT_EXCEEDED"},
    {1358, "ERROR_INTERNAL_DB_CORRUPTION"},
    {1359, "ERROR_INTERNAL_ERROR"},
    {1360, "ERROR_GENERIC_NOT_MAPPED"},
    {1361, "ERROR_BAD_DESCRIPTOR_FORMAT"},
    {1365, "ERROR_BAD_LOGON_SESSION_STATE"},
    {1367, "ERROR_INVALID_LOGON_TYPE"},
    {1368, "ERROR_CANNOT_IMPERSONATE"},
    {1379, "ERROR_ALIAS_EXISTS"},
    {1383, "ERROR_INTERNAL_DB_ERROR"},
    {1388, "ERROR_INVALID_MEMBER"},
    {1392, "ERROR_FILE_CORRUPT"},
    {1393, "ERROR_DISK_CORRUPT"},
    {1400, "ERROR_INVALID_WINDOW_HANDLE"},
    {1401, "ERROR_INVALID_MENU_HANDLE"},
    {1402, "ERROR_INVALID_CURSOR_HANDLE"},
    {1403, "ERROR_INVALID_ACCEL_HANDLE"},
    {1404, "ERROR_INVALID_HOOK_HANDLE"},
    {1405, "ERROR_INVALID_DWP_HANDLE"},
    {1407, "ERROR_CANNOT_FIND_WND_CLASS"},
    {1409, "ERROR_HOTKEY_ALREADY_REGISTERED"},
    {1410, "ERROR_CLASS_ALREADY_EXISTS"},
    {1411, "ERROR_CLASS_DOES_NOT_EXIST"},
    {1412, "ERROR_CLASS_HAS_WINDOWS"},
    {1413, "ERROR_INVALID_INDEX"},
    {1414, "ERROR_INVALID_ICON_HANDLE"},
    {1418, "ERROR_CLIPBOARD_NOT_OPEN"},
    {1419, "ERROR_HOTKEY_NOT_REGISTERED"},
    {1421, "ERROR_CONTROL_ID_NOT_FOUND"},
    {1422, "ERROR_INVALID_COMBOBOX_MESSAGE"},
    {1424, "ERROR_INVALID_EDIT_HEIGHT"},
    {1425, "ERROR_DC_NOT_FOUND"},
    {1426, "ERROR_INVALID_HOOK_FILTER"},
    {1427, "ERROR_INVALID_FILTER_PROC"},
    {1428, "ERROR_HOOK_NEEDS_HMOD"},
    {1429, "ERROR_GLOBAL_ONLY_HOOK"},
    {1431, "ERROR_HOOK_NOT_INSTALLED"},
    {1432, "ERROR_INVALID_LB_MESSAGE"},
    {1435, "ERROR_DESTROY_OBJECT_OF_OTHER_THREAD"},
    {1436, "ERROR_CHILD_WINDOW_MENU"},
    {1438, "ERROR_INVALID_MSGBOX_STYLE"},
    {1439, "ERROR_INVALID_SPI_VALUE"},
    {1441, "ERROR_HWNDS_HAVE_DIFF_PARENT"},
    {1443, "ERROR_INVALID_GW_COMMAND"},
    {1444, "ERROR_INVALID_THREAD_ID"},
    {1448, "ERROR_INVALID_SCROLLBAR_RANGE"},
    {1449, "ERROR_INVALID_SHOWWIN_COMMAND"},
    {1500, "ERROR_EVENTLOG_FILE_CORRUPT"},
    {1501, "ERROR_EVENTLOG_CANT_START"},
    {1503, "ERROR_EVENTLOG_FILE_CHANGED"},
    {1751, "EPT_S_INVALID_ENTRY"},
    {1752, "EPT_S_CANT_PERFORM_OP"},
    {1753, "EPT_S_NOT_REGISTERED"},
    {1784, "ERROR_INVALID_USER_BUFFER"},
    {1793, "ERROR_ACCOUNT_EXPIRED"},
    {1799, "ERROR_INVALID_SEPARATOR_FILE"},
    {1800, "ERROR_INVALID_PRIORITY"},
    {1801, "ERROR_INVALID_PRINTER_NAME"},
    {1803, "ERROR_INVALID_PRINTER_COMMAND"},
    {1804, "ERROR_INVALID_DATATYPE"},
    {1805, "ERROR_INVALID_ENVIRONMENT"},
    {1810, "ERROR_DOMAIN_TRUST_INCONSISTENT"},
    {1899, "EPT_S_CANT_CREATE"},
    {2202, "NERR_BadUsername"},
    {2404, "NERR_DevInUse"},
};

// Checks the table in both directions: each code in kListed must have a text, and codes that are
// not in kListed must have none. The first loop also builds the set that the later checks depend
// on, so it has to run before them. A code added to the table therefore needs a row in kListed and
// a new count below, or this test fails.
TEST(Win32ErrorTexts, holdsExactlyTheListedCodes)
{
    // A set rather than the array, because the sweep below asks about 65536 codes, and because a
    // code entered twice in kListed collapses into one element and so shows up in the count.
    QSet<qint32> listed;
    for (const Listed &entry : kListed) {
        // EXPECT and not ASSERT, so one run reports all the codes that lack a text, each with its
        // constant and number.
        EXPECT_FALSE(Win32ErrorText(entry.code).isEmpty()) << entry.constant << " (" << entry.code << ")";
        listed.insert(entry.code);
    }
    // Guards the list itself. If the row for 86 were overwritten with a second 87, the set would
    // hold 252 codes and the test would stop here. It is fatal because the checks below take the
    // set as the truth and would otherwise blame the table for a slip in the list.
    ASSERT_EQ(listed.size(), 253);

    // Nothing beyond the list anywhere in the 16-bit range, nor among negative codes such as the
    // string list's own error number.
    for (qint32 code = 0; code <= 0xFFFF; ++code) {
        // Code 3, for example, is not in the set, so it must give no text, while 2 and 5 on either
        // side of it are skipped here because the first loop has already checked them. With 253
        // codes listed, 65283 of the 65536 are checked in this branch.
        if (!listed.contains(code)) {
            // Qt's comparison treats a null and an empty QString as equal, so this accepts either
            // as "no text".
            EXPECT_EQ(Win32ErrorText(code), QString()) << code;
        }
    }
    // The hexadecimal literal is too large for a signed 32-bit integer and has an unsigned type.
    // The cast turns it into -2147221503 and gives the braced list a single element type, without
    // which the loop would not compile. The two limits probe the far ends of the range.
    for (qint32 code : {-1, static_cast<qint32>(0x80040001), std::numeric_limits<qint32>::min(),
                        std::numeric_limits<qint32>::max()})
        EXPECT_EQ(Win32ErrorText(code), QString()) << code;
    // The loops above try only the 16-bit range and four codes outside it. An additional entry
    // for, say, 70000 would pass them both, so the reported size must also equal the number of
    // distinct listed codes.
    EXPECT_EQ(Win32ErrorTableSize(), listed.size());
}

// One case of the word-for-word test: a code and the exact text expected for it. The text is a
// UTF-16 literal, so it does not depend on the compiler's narrow character set, and it becomes a
// QString only when the case runs.
struct Shown
{
    qint32 code;
    const char16_t *text;
};

// GoogleTest finds this overload through the namespace of Shown, so it has to stay in the same
// one. Without it a failing case would be printed as the raw bytes of the struct, including a
// pointer value that says nothing about the code.
void PrintTo(const Shown &s, std::ostream *os)
{
    *os << s.code;
}

// Holds no state; it only ties the parameter type to the suite name that TEST_P and the
// instantiation below share.
class Win32ErrorTextShown : public ::testing::TestWithParam<Shown>
{
};

TEST_P(Win32ErrorTextShown, isWordForWord)
{
    // The whole string is compared, so a blank, a full stop or a half-width comma that differs is
    // enough to fail. fromUtf16 without a length reads up to the terminating zero of the literal.
    EXPECT_EQ(Win32ErrorText(GetParam().code), QString::fromUtf16(GetParam().text));
}

// Shared by eleven rows below, from 182 to 202. The word 引数 is part of the expected text: nothing
// is substituted for it, so the table must return it exactly like this. Code 197 lies in the same
// range but has a text of its own.
constexpr const char16_t *kCannotRun = u"オペレーティング システムは 引数 を実行できません。";

// A sample of the table, not all of it: a listed code without a row here, such as 1400, is checked
// only for having a text and for its style. The cases are named by position, starting at 0, so a
// row inserted in the middle renumbers those after it and changes what a test filter by number
// selects.
INSTANTIATE_TEST_SUITE_P(
    Rows, Win32ErrorTextShown,
    ::testing::Values(
        Shown{1, u"関数が正しくありません。"},
        Shown{2, u"システムは指定されたファイルを見つけることができません。"},
        Shown{5, u"アクセスは拒否されました。"}, Shown{6, u"内部ファイル識別子が正しくありません。"},
        Shown{31, u"システムにアタッチしているデバイスが機能していません。"},
        Shown{87, u"パラメータが正しくありません。"}, Shown{182, kCannotRun}, Shown{188, kCannotRun},
        Shown{189, kCannotRun}, Shown{190, kCannotRun}, Shown{192, kCannotRun}, Shown{194, kCannotRun},
        Shown{195, kCannotRun}, Shown{196, kCannotRun}, Shown{198, kCannotRun}, Shown{199, kCannotRun},
        Shown{202, kCannotRun},
        Shown{197,
              u"現在､ オペレーティング システムは､ このアプリケーションを実行するように構成されていません。"},
        Shown{996, u"重複I/Oイベントがシグナル状態ではありません。"},
        Shown{997, u"重複I/O操作が進行中です。"},
        Shown{1117, u"I/Oデバイス エラーのため要求を実行できませんでした。"},
        Shown{1121, u"シリアルI/Oのタイムアウトです。"},
        // Codes the serial layer meets that are deliberately not in the table.
        Shown{0, u""}, Shown{3, u""}, Shown{8, u""}, Shown{32, u""}, Shown{995, u""}));

// The texts go into SYSTEM.LOG, which is code page 932, and are written in one house style.
TEST(Win32ErrorTexts, textsAreWrittenInTheLogsCodePageAndStyle)
{
    // Runs over the full list, so the texts without a word-for-word case are covered too.
    for (const Listed &entry : kListed) {
        // Should a code lose its text, the character loop has nothing to visit, and the check of
        // the ending reports it.
        const QString text = Win32ErrorText(entry.code);
        // Adds the constant to each failure in this pass of the loop, since the checks below do
        // not say which code they are looking at.
        SCOPED_TRACE(entry.constant);
        // A result of -1 marks a character that code page 932 cannot hold. The message gives the
        // number in hexadecimal, é for instance as U+e9, because the character itself may not be
        // readable on the console that shows the failure.
        for (QChar ch : text)
            EXPECT_NE(cp932::charCode(ch), -1) << "U+" << QString::number(ch.unicode(), 16).toStdString();
        // The full-width stop must be the very last character, so a trailing blank, a line break
        // or the half-width stop fails as well.
        EXPECT_TRUE(text.endsWith(u'。'));
        // Commas are the half-width one followed by a blank, never the full-width one.
        EXPECT_FALSE(text.contains(u'、'));
        // Visits each half-width comma in turn. In the text of 197 they stand at positions 2 and
        // 18, and the blanks are expected at 3 and 19. For a comma at the very end, mid returns an
        // empty string, which is not a blank, so that case fails without reading past the text.
        for (qsizetype i = text.indexOf(u'､'); i >= 0; i = text.indexOf(u'､', i + 1))
            EXPECT_EQ(text.mid(i + 1, 1), QStringLiteral(" "));
    }
}

} // namespace
