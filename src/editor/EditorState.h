// State of the main window that its pages share.
#pragma once

#include <QStringList>
#include <QtGlobal>

// True while the user is in control; false while the program itself fills or restyles controls,
// so that change notifications raised by the program store nothing.
extern bool blnFormReady;
// Index (1 or 2) of the tab selected last.
extern qint16 intLastTab;

// Keeps blnFormReady false for a scope and restores the value it had.
class FormFill
{
public:
    FormFill() : m_previous(blnFormReady) { blnFormReady = false; }
    ~FormFill() { blnFormReady = m_previous; }
    FormFill(const FormFill &) = delete;
    FormFill &operator=(const FormFill &) = delete;

private:
    bool m_previous;
};

// The kinds offered, read once when the main window loads.
extern QStringList G_CharKindNames;

// Reads the kinds offered into G_CharKindNames and loads kind 3 into G_Settings, with
// blnFormReady held false. False when DEFAULT.CFG does not define the kinds 0 to 3; the kind used
// then takes the defaults of its missing keys, and the fault is written to the system log.
bool LoadCharKinds();

// Loads kind n from DEFAULT.CFG, read afresh, into G_Settings (blnFormReady false meanwhile).
// It only runs while the window fills itself, when a page refresh would do nothing, so it does
// not refresh the page.
void ApplyCharKind(qint16 n);

// The message part of ShowRecord on G_Settings, with the kinds of DEFAULT.CFG as it stands now.
void ShowMessageTexts();
