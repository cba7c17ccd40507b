// The toolkit of the fuzz targets: boxes are answered at once (OK, or "no" to a question, which
// never starts anything new), nothing is shown, and no events run, so a run costs only its work.
#pragma once

#include "Toolkit.h"

class FuzzToolkit final : public Toolkit
{
public:
    MsgResult messageBox(const QString &, const QString &, MsgButtons buttons, MsgIcon) override
    {
        ++boxes;
        return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::No;
    }
    QString inputBox(const QString &, const QString &) override { return {}; }
    std::optional<QString> fileDialog(const FileDialogRequest &) override { return std::nullopt; }
    void setWaitCursor(bool) override {}
    void processEvents() override {}
    bool openWithDesktop(const QString &) override { return false; }

    int boxes = 0;
};
