/*
 * Sets the program's default locale for the edition and installs Qt's own translation catalogue
 * for it, removing any catalogue a previous call installed.
 */
#include "localisation/qtlanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "localisation/translate.h"

namespace dovev {

QLocale EditionLocale(int langMode, const QLocale& system)
{
    // Only lmLangFile means English; every other mode is Russian. A system locale of that language
    // is kept whole, so its own date and number formats survive.
    const QLocale::Language language = langMode == lmLangFile ? QLocale::English : QLocale::Russian;
    return system.language() == language ? system : QLocale(language);
}

void UseEditionLanguage()
{
    // The static owns the installed translator, which must outlive its installation, and lets the
    // next call remove it first.
    static std::unique_ptr<QTranslator> loaded;
    if (loaded) {
        QCoreApplication::removeTranslator(loaded.get());
        loaded.reset();
    }
    const QLocale locale = EditionLocale(LangMode());
    QLocale::setDefault(locale);
    if (locale.language() == QLocale::English)
        return;
    auto translator = std::make_unique<QTranslator>();
    // The translator is kept only if both loading and installing succeed. Otherwise it is
    // destroyed on return.
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get()))
        loaded = std::move(translator);
}

}  // namespace dovev
