#pragma once

#include <QObject>

// The generator's signal kinds. Registered with the meta-object system so that their names are
// the vocabulary of the settings file, the settings editor and the API.
namespace GeneratorTypes {
Q_NAMESPACE
enum GeneratorType { Sine = 0, Saw = 1, Random = 2, Meander = 3, DoubleSine = 4, ModulatedSine = 5, ECG = 6 };
Q_ENUM_NS(GeneratorType)
} // namespace GeneratorTypes

using GeneratorType = GeneratorTypes::GeneratorType;
Q_DECLARE_METATYPE(GeneratorTypes::GeneratorType)
