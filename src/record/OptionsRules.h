// The rules of the options page that do not need the window: which option shows a stored value,
// what a typed number stores, how the judge-time spinners accelerate and what is enabled.
#pragma once

#include <QString>
#include <QStringList>

struct DeviceSettings;

// Power-failure report delay: options 0..3 stand for 1 s, 10 s, 1 min and 10 min. A stored time
// that is none of these shows the last option.
int BlackOutOption(qint32 milliseconds);
qint32 BlackOutTimeOfOption(int option);

// Line type: options 0..2 stand for automatic, tone and pulse; a stored code that is none of
// these shows pulse.
int CircuitOption(qint16 circuit);
qint16 CircuitOfOption(int option);

// Incoming calls: 0 every caller, 1 registered numbers only, 2 any number after a minute of
// ringing. The registered-numbers setting wins when a record has both flags set.
int ReceiveOption(bool numberAuth, bool receiveOneMinute);
void SetReceiveOption(DeviceSettings &record, int option);

// The number a typed text stands for: its leading decimal number (blanks before it, a sign, a
// fraction and an exponent are read; 0 when there is none), rounded to an integer with halves
// to even, and held within the field's width.
qint16 TypedInt16(const QString &text);
qint32 TypedInt32(const QString &text);

// Judge-time spinners: the step of the next change after the given number of changes since the
// mouse button went down on a spinner. Holding an arrow goes 20 steps of 100 ms, 20 of 500,
// 20 of 1000, 20 of 5000, 20 of 10000, then steps of 50000.
qint32 JudgeTimeStep(int changesSinceMouseDown);
constexpr qint32 kJudgeTimeMin = 200;
constexpr qint32 kJudgeTimeMax = 600000;
constexpr qint32 kRegularTimeMin = 1;
constexpr qint32 kRegularTimeMax = 120;

// Accepted caller numbers: the list shows the record's numbers up to the first empty one; the
// record is refilled from the list after every addition or deletion.
constexpr int kMaxRecNumbers = 6;
QStringList ShownRecNumbers(const DeviceSettings &record);
void SetRecNumbers(DeviceSettings &record, const QStringList &numbers);

// Some destination sends text messages (type code 3).
bool HasTextDestination(const DeviceSettings &record);

// What the options page enables, from the variant and the states of its controls.
struct OptionsControlState
{
    bool regularMail = false;      // blnRegularMail
    bool blackOut = false;         // blnBlackOut
    bool receiveChecked = false;   // chkReceive
    bool numberAuthSelected = false; // optReceive(1)
    int listCount = 0;             // entries of lstRecNumber
    bool entrySelected = false;    // an entry of lstRecNumber is selected
};

struct OptionsEnabling
{
    bool circuit = false;        // Frame3, optCircuit(0..2)
    bool regularTime = false;    // lblRegularMail, txtRegularTime, UpDownRT
    bool blackOutTimes = false;  // Frame5, optBlackOut(0..3), lblBlackOut
    bool receiveGroup = false;   // Frame6, chkReceive
    bool receiveOptions = false; // optReceive(0..2), lblRecList
    bool recList = false;        // lstRecNumber
    bool add = false;            // cmdAdd
    bool remove = false;         // cmdDelete

    bool operator==(const OptionsEnabling &) const = default;
};

OptionsEnabling ComputeOptionsEnabling(qint16 modelType, const OptionsControlState &state);
