// How the commands on one settings file start: those that transfer with a device for it (send,
// verify) and those that show its memory image (dump, image).
#pragma once

#include "Command.h"
#include "ConsoleTransfer.h"
#include "DeviceSettings.h"
#include "RecordAsShown.h"

class FileTransferCommand : public Command
{
protected:
    // Takes the arguments apart as begin() does (one settings file), reads the port options and
    // opens the file for the transfer (OpenSettingsForTransfer). The file's variant becomes the
    // program's, as opening it in the window makes it: the transfer reaches the device as that
    // variant. Returns the exit status when the command must end here; nothing when choice and
    // file are filled and the command goes on.
    std::optional<int> beginFileTransfer(QCommandLineParser &parser, const QStringList &args,
                                         ConsoleTransfer::PortChoice &choice, DeviceSettings &file) const;
};

class FileImageCommand : public Command
{
protected:
    // Takes the arguments apart as begin() does (one settings file) and builds the file's image
    // (BuildImageOfSettingsFile). Returns the exit status when the command must end here; nothing
    // when image holds the complete image and the command goes on.
    std::optional<int> beginFileImage(QCommandLineParser &parser, const QStringList &args, ImageOfFile &image) const;
};
