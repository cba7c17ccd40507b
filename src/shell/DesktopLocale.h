// The Japanese face of the program on a Linux desktop: Qt's own dialogs and buttons in
// Japanese, dates, sizes and file types formatted as in Japan, a user-interface font that has
// Japanese glyphs (half-width katakana included), and the program's icon on its windows.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

class QCoreApplication;

namespace desktop {

// Formats as in Japan whatever the system's locale (C.UTF-8 on many a service laptop): the
// default locale and the one Qt takes as the system's, which the file dialog uses for its dates
// and sizes. Called before the application object is made; the environment and the C library's
// locale stay as the user set them, for the programs this one starts.
void UseJapaneseLocale();

// The program's icon in every size it is drawn in, from the program's own resources: the same
// whether installed or run from the build folder.
QIcon ProgramIcon();

// Loads Qt's Japanese texts (file dialogs, input boxes, standard buttons) from folder (by
// default the system's Qt translations) into app, and the program's own Japanese for the few
// texts of the file dialog Qt's translation lacks (the type of a folder). Returns false when Qt's
// texts are not there; the dialogs then stay in English and nothing else changes.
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
