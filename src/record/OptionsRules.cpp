/*
 * Translates between the values a record stores and what the options page shows, without touching
 * a control. The option functions come in pairs, and going to an option and back turns an unknown
 * stored value into a valid one, which NormalizeOptionsAsShown relies on. Typed numbers pass
 * through one tolerant parser before being rounded and limited. ComputeOptionsEnabling derives the
 * enabled state from the model and the control states alone.
 */
#include "OptionsRules.h"

#include "DeviceSettings.h"
#include "Globals.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr std::array<qint32, 4> kBlackOutTimes{1000, 10000, 60000, 600000};

// The leading decimal number of the text, as a floating value; 0 when there is none.
double leadingNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
        ++i;
    QString number;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        number += text[i++];
    const auto takeDigits = [&] {
        int count = 0;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            number += text[i++];
            ++count;
        }
        return count;
    };
    // Digits on both sides of the point count together, so ".5" and "5." are numbers while "-" or
    // "." alone gives 0.
    int digits = takeDigits();
    if (i < n && text[i] == u'.') {
        number += u'.';
        ++i;
        digits += takeDigits();
    }
    if (digits == 0)
        return 0.0;
    if (i < n && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            exponent += text[j++];
        const qsizetype firstDigit = j;
        while (j < n && text[j] >= u'0' && text[j] <= u'9')
            exponent += text[j++];
        if (j > firstDigit)
            number += exponent;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0.0;
}

template <typename T>
T typedInteger(const QString &text)
{
    const double rounded = std::nearbyint(leadingNumber(text));
    if (std::isnan(rounded))
        return 0;
    // The limits are tested before the cast, because converting a double outside the range of T is
    // undefined. For qint16, "40000" gives 32767.
    if (rounded <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (rounded >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(rounded);
}

} // namespace

int BlackOutOption(qint32 milliseconds)
{
    for (int option = 0; option < 3; ++option) {
        if (kBlackOutTimes[option] == milliseconds)
            return option;
    }
    // Reached by 600000 and by unknown times alike: 5000 shows option 3 and becomes 600000 when
    // converted back.
    return 3;
}

qint32 BlackOutTimeOfOption(int option)
{
    return kBlackOutTimes[static_cast<size_t>(qBound(0, option, 3))];
}

int CircuitOption(qint16 circuit)
{
    return (circuit == 0 || circuit == 1) ? circuit : 2;
}

qint16 CircuitOfOption(int option)
{
    return static_cast<qint16>(qBound(0, option, 2));
}

int ReceiveOption(bool numberAuth, bool receiveOneMinute)
{
    if (numberAuth)
        return 1;
    return receiveOneMinute ? 2 : 0;
}

void SetReceiveOption(DeviceSettings &record, int option)
{
    record.blnNumberAuth = option == 1;
    record.blnReceiveOneMinute = option == 2;
}

qint16 TypedInt16(const QString &text)
{
    return typedInteger<qint16>(text);
}

qint32 TypedInt32(const QString &text)
{
    return typedInteger<qint32>(text);
}

qint32 JudgeTimeStep(int changesSinceMouseDown)
{
    static constexpr std::array<qint32, 5> steps{100, 500, 1000, 5000, 10000};
    // Integer division makes 19 changes stage 0 and 20 changes stage 1; at 100 the stage is 5,
    // past the table.
    const int stage = qMax(0, changesSinceMouseDown) / 20;
    return stage < static_cast<int>(steps.size()) ? steps[static_cast<size_t>(stage)] : 50000;
}

QStringList ShownRecNumbers(const DeviceSettings &record)
{
    QStringList numbers;
    for (const QString &number : record.strRecNumber) {
        if (number.isEmpty())
            break;
        numbers.append(number);
    }
    return numbers;
}

void SetRecNumbers(DeviceSettings &record, const QStringList &numbers)
{
    // Cleared first, so a shorter list leaves no old numbers behind. The record counts from 1 and
    // the list from 0; entries after the sixth are dropped.
    record.strRecNumber.fill(QString());
    for (int i = 1; i <= kMaxRecNumbers && i <= numbers.size(); ++i)
        record.strRecNumber(i) = numbers.at(i - 1);
}

bool HasTextDestination(const DeviceSettings &record)
{
    for (qint16 type : record.intTelType) {
        if (type == teltype::ToneModem)
            return true;
    }
    return false;
}

OptionsEnabling ComputeOptionsEnabling(qint16 modelType, const OptionsControlState &state)
{
    // Everything starts disabled, and an early return leaves the deeper levels that way.
    OptionsEnabling e;
    e.circuit = modelType == model::AType;
    e.regularTime = state.regularMail;
    e.blackOutTimes = state.blackOut;
    // The A type dials over an analog line and takes no incoming calls.
    if (modelType == model::AType)
        return e;
    // Not tied to receiveChecked, or the check box could not be used to turn reception on again.
    e.receiveGroup = true;
    if (!state.receiveChecked)
        return e;
    e.receiveOptions = true;
    if (state.numberAuthSelected) {
        e.recList = true;
        e.add = state.listCount < kMaxRecNumbers;
        e.remove = state.entrySelected;
    }
    return e;
}
