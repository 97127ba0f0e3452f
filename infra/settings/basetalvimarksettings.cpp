/*
 * Builds the general settings as an XML-backed NTSettings and lists their category and filter
 * texts for translation.
 */
#include "infra/settings/basetalvimarksettings.h"

#include <QCoreApplication>

// Category names and texts offered for translation in the "Generic" context.
static const char* const kGenericTexts[] = {
    QT_TRANSLATE_NOOP("Generic", "1.Common"),
    QT_TRANSLATE_NOOP("Generic", "2.DataProcessing"),
    QT_TRANSLATE_NOOP("Generic", "3.UI"),
    QT_TRANSLATE_NOOP("Generic", "6.VirtualDevices"),
    QT_TRANSLATE_NOOP("Generic", "High pass filter"),
    QT_TRANSLATE_NOOP("Generic", "Low pass filter"),
    QT_TRANSLATE_NOOP("Generic", "Band stop filter"),
    QT_TRANSLATE_NOOP("Generic", "Secondary band stop filter"),
};

// The path may be empty (the header's default). The true flag and the XML format are passed
// straight to NTSettings.
BaseTalvimarkSettings::BaseTalvimarkSettings(const QString& settingsPath, QObject* parent)
    : NTSettings(settingsPath, true, parent, NTSettingsFormat::XML)
{
    // The array is only read by translation tools. MetaDescription::translated() looks its texts
    // up in the same "Generic" context.
    Q_UNUSED(kGenericTexts);
}

BaseTalvimarkSettings::~BaseTalvimarkSettings() = default;
