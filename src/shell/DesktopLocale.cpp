#include "DesktopLocale.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <optional>

namespace desktop {

const QStringList kPreferredJapaneseFamilies = {
    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"), QStringLiteral("IPAexGothic"),
    QStringLiteral("IPAGothic"),        QStringLiteral("VL Gothic"),    QStringLiteral("TakaoGothic"),
};

namespace {

const QLocale kJapan(QLocale::Japanese, QLocale::Japan);

// Qt names a folder's type in the file dialog from a context its Japanese translation does not
// have; the dialog would show "Folder" beside "平文テキストドキュメント".
class FileTypeTexts final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct
        {
            const char *source;
            const char *japanese;
        } texts[] = {{"Folder", "フォルダ"},
                     {"Drive", "ドライブ"},
                     {"Shortcut", "ショートカット"},
                     {"Unknown", "不明"}};
        for (const auto &text : texts) {
            if (qstrcmp(sourceText, text.source) == 0)
                return QString::fromUtf8(text.japanese);
        }
        return {};
    }
};

// An environment variable put back as it was, unset included.
class EnvironmentOverride
{
public:
    EnvironmentOverride(const char *name, const QByteArray &value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_saved = qgetenv(name);
        qputenv(name, value);
    }
    ~EnvironmentOverride()
    {
        if (m_saved)
            qputenv(m_name, *m_saved);
        else
            qunsetenv(m_name);
    }
    Q_DISABLE_COPY_MOVE(EnvironmentOverride)

private:
    const char *m_name;
    std::optional<QByteArray> m_saved;
};

} // namespace

void UseJapaneseLocale()
{
    // Qt reads the system's locale from the environment once, the first time it is asked (setting
    // the default asks too), and keeps it; LC_ALL and LANGUAGE come first in that reading.
    {
        const EnvironmentOverride all("LC_ALL", QByteArrayLiteral("ja_JP.UTF-8"));
        const EnvironmentOverride language("LANGUAGE", QByteArrayLiteral("ja"));
        (void)QLocale::system();
    }
    QLocale::setDefault(kJapan);
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/jp.corvane.cv7f.png").arg(size), QSize(size, size));
    return icon;
}

bool InstallQtJapanese(QCoreApplication *app, const QString &folder)
{
    const QString where = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // qtbase holds the texts of the dialogs and buttons the program shows; the translator stays
    // with the application for as long as it runs.
    auto *translator = new QTranslator(app);
    if (!translator->load(kJapan, QStringLiteral("qtbase"), QStringLiteral("_"), where)) {
        delete translator;
        return false;
    }
    // The few texts qtbase leaves untranslated, only beside it: without Qt's Japanese the dialogs
    // stay wholly as they are.
    QCoreApplication::installTranslator(new FileTypeTexts(app));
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
