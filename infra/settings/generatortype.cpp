/*
 * Lists the generator type names for translation in the "GeneratorType" context.
 */
#include "infra/settings/generatortype.h"

#include <QCoreApplication>

// The names offered for translation in the "GeneratorType" context.
static const char* const kGeneratorTypeNames[] = {
    QT_TRANSLATE_NOOP("GeneratorType", "Sine"),       QT_TRANSLATE_NOOP("GeneratorType", "Saw"),
    QT_TRANSLATE_NOOP("GeneratorType", "Random"),     QT_TRANSLATE_NOOP("GeneratorType", "Meander"),
    QT_TRANSLATE_NOOP("GeneratorType", "DoubleSine"), QT_TRANSLATE_NOOP("GeneratorType", "ModulatedSine"),
    QT_TRANSLATE_NOOP("GeneratorType", "ECG"),
};
// Breaks the build when the number of listed names differs from the seven GeneratorType keys.
static_assert(sizeof(kGeneratorTypeNames) / sizeof(kGeneratorTypeNames[0]) == 7, "one name per type");
