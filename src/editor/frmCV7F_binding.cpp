// The binding between G_Settings and the two pages: the record is the only truth, the pages are
// filled from it whenever the program replaces it, and the selected page is recomputed after
// every edit.
#include "frmCV7F.h"

#include "Caption.h"
#include "DestinationsPage.h"
#include "EditorState.h"
#include "Globals.h"
#include "OptionsPage.h"
#include "RecordNormalization.h"
#include "TransferProtocol.h"

#include <QLabel>
#include <QTabBar>

void frmCV7F::NewSettings()
{
    blnFormReady = false;
    SetDefaultSettings(G_Settings, G_ModelType);
    G_SavedSettings = G_Settings;
    blnFormReady = true;
    G_SettingsPath.clear();
    UpdateCaption();
}

void frmCV7F::ShowRecord()
{
    blnFormReady = false;
    m_destinations->showRecordPart();
    m_options->showRecordPart();
    ShowMessageTexts();
    blnFormReady = true;
}

void frmCV7F::RefreshPage()
{
    if (!blnFormReady)
        return;
    FormFill fill;
    if (m_TabStrip1->currentIndex() == 0)
        m_destinations->refreshPart();
    else
        m_options->refreshPart();
    m_lblVersion->setText(VersionLabelText(G_DeviceVersion));
}
