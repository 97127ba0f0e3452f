#pragma once

#include <QString>

class ScreenAwakeInhibitor;

// Operating-system services the start-up asks for by name.
class OSHelper
{
public:
    // Keeps the screen and the machine awake until the application object is destroyed (the
    // inhibitor is its child, so the inhibition is released at exit). Call from the main thread
    // after the application object exists; returns nullptr without one.
    static ScreenAwakeInhibitor* keepScreenAwake(const QString& reason = QStringLiteral("Recording EEG"));
};
