// State of the main window that its pages share.
#pragma once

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
