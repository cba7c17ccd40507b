#include "DesktopLocale.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace desktop {

const QStringList kPreferredJapaneseFamilies = {
    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"), QStringLiteral("IPAexGothic"),
    QStringLiteral("IPAGothic"),        QStringLiteral("VL Gothic"),    QStringLiteral("TakaoGothic"),
};

bool InstallQtJapanese(QCoreApplication *app, const QString &folder)
{
    const QString where = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // qtbase holds the texts of the dialogs and buttons the program shows; the translator stays
    // with the application for as long as it runs.
    auto *translator = new QTranslator(app);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                          QStringLiteral("_"), where)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QString JapaneseUiFamily(const QString &current, bool currentHasJapanese, const QStringList &japaneseFamilies)
{
    if (currentHasJapanese || japaneseFamilies.isEmpty())
        return current;
    for (const QString &preferred : kPreferredJapaneseFamilies) {
        if (japaneseFamilies.contains(preferred, Qt::CaseInsensitive))
            return preferred;
    }
    return japaneseFamilies.first();
}

QString UseJapaneseUiFont()
{
    QFont font = QApplication::font();
    // The family asked for may be an alias; what counts is the family the font resolves to.
    const QString current = QFontInfo(font).family();
    const bool hasJapanese = QFontDatabase::writingSystems(current).contains(QFontDatabase::Japanese);
    const QString family =
        JapaneseUiFamily(current, hasJapanese, QFontDatabase::families(QFontDatabase::Japanese));
    if (family != current) {
        font.setFamilies({family});
        QApplication::setFont(font);
    }
    return family;
}

} // namespace desktop
