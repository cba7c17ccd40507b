// The Japanese face of the program on a Linux desktop: Qt's own dialogs and buttons in
// Japanese, and a user-interface font that has Japanese glyphs, half-width katakana included.
#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace desktop {

// Loads Qt's Japanese texts (file dialogs, input boxes, standard buttons) from folder (by
// default the system's Qt translations) into app. Returns false when they are not there; the
// dialogs then stay in English and nothing else changes.
bool InstallQtJapanese(QCoreApplication *app, const QString &folder = QString());

// The family the windows use: current when it has Japanese glyphs, otherwise the first family of
// kPreferredJapaneseFamilies present in japaneseFamilies, otherwise the first of
// japaneseFamilies; current when no family has Japanese.
QString JapaneseUiFamily(const QString &current, bool currentHasJapanese,
                         const QStringList &japaneseFamilies);

// Sets the application font's family to JapaneseUiFamily() of the installed fonts, keeping its
// size. Returns the family in use afterwards.
QString UseJapaneseUiFont();

extern const QStringList kPreferredJapaneseFamilies;

} // namespace desktop
