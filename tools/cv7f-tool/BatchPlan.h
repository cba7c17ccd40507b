// The plan of a batch: one device per line, its port and the settings file it gets. A port is
// "COMn", "n" or a device path as --port takes it; the file is relative to the plan's folder.
// The two fields are separated by blanks or a tab; a field in double quotes, or the last field
// after a tab, may hold blanks. "#" begins a comment, blank lines are skipped.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

struct PlanEntry
{
    int line = 0;         // from 1
    QString portText;     // as the plan names it
    int port = 0;         // 1 to 9, or 0 for a device named by its path
    QString device;       // the device the port stands for ("" when a numbered port has none)
    QString settingsPath; // whole path
};

struct PlanError
{
    int line = 0;
    QString why;
};

// What a port of the plan is: the port number (0 for a path) and the device path it reaches, or
// nothing with the reason.
struct PlanPort
{
    int port = 0;
    QString device;
};
using PortResolver = std::function<std::optional<PlanPort>(const QString &text, QString *problem)>;

// The entries of the plan's lines, or the first line that refuses the whole plan: a line that is
// not "port file", a port that cannot be one, a settings file that is not there, a device named
// twice (under any of its names: the devices are compared as their canonical paths), no device.
std::variant<QList<PlanEntry>, PlanError> ParsePlan(const QStringList &lines, const QString &planFolder,
                                                    const PortResolver &resolvePort);

// The fields of one line, quotes removed; nothing when a quote is left open.
std::optional<QStringList> SplitPlanLine(const QString &line);

// The resolver of this machine: the port map for "COMn" and "n", readPortArgument's rules for a path.
PortResolver SystemPortResolver();
