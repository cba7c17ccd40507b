// The texts of the pages' choices: the options of the options page and the type list and report
// options of a destination. The pages show them, and the settings sheet prints a stored value as
// the text of the choice the page would show for it.
#pragma once

#include <QString>
#include <QStringList>

// Power-failure delay, options 0..3 (see BlackOutOption).
QStringList BlackOutOptionTexts();
// Line type, options 0..2 (see CircuitOption).
QStringList CircuitOptionTexts();
// Incoming calls, options 0..2 (see ReceiveOption).
QStringList ReceiveOptionTexts();

// A destination's type list, one entry per type code from 0.
QStringList TelTypeTexts();
// The entry of a type code, or the text the list shows for a code it has no entry for (3, a text
// message to a tone modem, or a code from a damaged file).
QString TelTypeText(qint16 code);
QString UnlistedTelTypeText(qint16 code);

// A destination's report options: called always, or one of those not so marked is enough.
QString MustCallText();
QString AnyOneText();

// An input's contact: checked on the page, the input reports when it opens (b contact).
QString InputTypeText(bool reportsWhenOpen);
