/*
 * Holds the opening steps shared by commands on one settings file. Each function parses the
 * arguments, loads the file and fills the caller's output parameters, which hold a result only
 * when no exit status comes back.
 */
#include "FileCommands.h"

#include "ExitStatus.h"
#include "Globals.h"
#include "RecordAsShown.h"

std::optional<int> FileTransferCommand::beginFileTransfer(QCommandLineParser &parser, const QStringList &args,
                                                          ConsoleTransfer::PortChoice &choice,
                                                          DeviceSettings &file) const
{
    if (const std::optional<int> end = begin(parser, args, 1))
        return end;
    QString problem;
    // The port options are checked before the file is opened, so a bad option ends as a usage
    // error without touching the file.
    if (!ConsoleTransfer::readPortChoice(parser, choice, &problem))
        return usageError(problem);
    const std::optional<DeviceSettings> opened = OpenSettingsForTransfer(parser.positionalArguments().at(0));
    if (!opened)
        return exitstatus::Failed;
    file = *opened;
    // The global is set here only once the file has opened.
    G_ModelType = file.intModelType;
    return std::nullopt;
}

std::optional<int> FileImageCommand::beginFileImage(QCommandLineParser &parser, const QStringList &args,
                                                    ImageOfFile &image) const
{
    if (const std::optional<int> end = begin(parser, args, 1))
        return end;
    const std::optional<ImageOfFile> built = BuildImageOfSettingsFile(parser.positionalArguments().at(0));
    if (!built)
        return exitstatus::Failed;
    image = *built;
    return std::nullopt;
}
