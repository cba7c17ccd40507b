// What the transfer wizard needs of the window that opened it: to be shown again and told that the
// transfer window has closed, whatever the outcome.
#pragma once

class QWidget;

class TransferOwner
{
public:
    virtual ~TransferOwner() = default;

    // The window the wizard hides behind and shows again when it closes.
    virtual QWidget *ownerWindow() = 0;
    // Called after the owner window is visible again: read mode / write mode.
    virtual void DataReaded() = 0;
    virtual void DataWrited() = 0;
    // A read whose settings are only compared with the owner's record: the wizard says so.
    virtual bool readsForComparison() const { return false; }
};
