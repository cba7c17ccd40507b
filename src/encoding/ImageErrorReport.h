// How the image builder and reader report a failure: SYSTEM.LOG and a warning box, then the
// error hook (SetImageErrorHook).
#pragma once

#include "EepromImage.h"

void ReportImageError(const ImageError &error, const QString &location);
