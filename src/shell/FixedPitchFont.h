// The font of a field whose characters must line up or be told apart at a glance (a telephone
// number, a dump): the system's fixed-pitch font, or, where the font the system names for that is
// missing and another stands in for it (a Windows without Courier New, as under Wine), the first
// fixed-pitch family the system has.
#pragma once

#include <QFont>

QFont FixedPitchFont();
