// The main window.
#pragma once

#include <QMainWindow>

class frmCV7F final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCV7F)

public:
    explicit frmCV7F(QWidget *parent = nullptr);
    ~frmCV7F() override;

    void UpdateCaption();
};
