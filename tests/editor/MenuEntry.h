// Choosing the main window's menu entries in tests.
#pragma once

#include <QAction>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// Chooses the window's menu entry of that object name, as a click on it would; an entry the
// window lacks fails the test.
inline void TriggerMenuEntry(const QWidget &window, const QString &name)
{
    QAction *action = window.findChild<QAction *>(name);
    ASSERT_NE(action, nullptr) << name.toStdString();
    action->trigger();
}
