#include "frmCV7F.h"

#include "Caption.h"
#include "Globals.h"

frmCV7F::frmCV7F(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmCV7F"));
    if (!model::isKnown(G_ModelType))
        G_ModelType = model::AType;
    UpdateCaption();
    resize(820, 640);
}

frmCV7F::~frmCV7F() = default;

void frmCV7F::UpdateCaption()
{
    setWindowTitle(WindowCaption(G_SettingsPath, G_ModelType));
}
