/*
 * Builds the application settings on top of BaseTalvimarkSettings and lists category names for
 * translation.
 */
#include "infra/settings/talvimarksettings.h"

#include <QCoreApplication>

// QT_TRANSLATE_NOOP leaves the texts untranslated here but lets Qt's translation tools collect
// them in the "Generic" context; they equal the Category names of the meditation and concentration
// settings.
static const char* const kGenericTexts[] = {
    QT_TRANSLATE_NOOP("Generic", "4.Meditation"),
    QT_TRANSLATE_NOOP("Generic", "5.Concentration"),
};

// Path and parent are passed on unchanged; Q_UNUSED only keeps the otherwise unread array from
// raising a warning.
TalvimarkSettings::TalvimarkSettings(const QString& settingsPath, QObject* parent)
    : BaseTalvimarkSettings(settingsPath, parent)
{
    Q_UNUSED(kGenericTexts);
}

TalvimarkSettings::~TalvimarkSettings() = default;
