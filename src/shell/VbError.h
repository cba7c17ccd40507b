// A run-time error raised to the caller: a number, the source that raised it and a description.
// The string list and the INI store's typed getters raise these; callers that catch them pass the
// number and description on to ReportError.
#pragma once

#include <QString>
#include <exception>

struct VbError : std::exception
{
    VbError(qint32 number, QString source, QString description)
        : number(number), source(std::move(source)), description(std::move(description))
    {
    }
    const char *what() const noexcept override { return "VbError"; }

    qint32 number;
    QString source;
    QString description;
};

// Numbers of the run-time errors the program raises itself.
namespace vberr {
constexpr qint32 Overflow = 6;      // a number outside the field's width
constexpr qint32 TypeMismatch = 13; // text that is not a number
constexpr qint32 StringList = static_cast<qint32>(0x80040001u);
} // namespace vberr
