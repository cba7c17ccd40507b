// The names the pages give the settings, for lists that speak of them to the user.
#pragma once

#include <QString>

// The label under which the pages show the field stored under a settings-file key, with its
// destination, input or slot number; the key itself for a field no page shows.
QString FieldLabel(const QString &key);

// A value as the settings file holds it, put the way the pages put it: "する" and "しない" for
// a check box, the text or number otherwise, "(なし)" for an empty text.
QString FieldValueText(const QString &value);
