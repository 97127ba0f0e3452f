#pragma once

#include <QByteArray>
#include <QString>

// Which of the two signing keys a belt model checks.
enum CinchwaveType { CinchwaveEEG = 0, CinchwaveEMG = 1 };

// The belt's two 16-byte signing keys. They are device secrets: the application takes them from
// its configuration (the settings, or a key file named by them), never from the code, and nothing
// here prints them. A default key file ships under resources/ble/.
struct CinchwaveKeys
{
    QByteArray eeg; // 16 bytes, or empty when not configured
    QByteArray emg;

    const QByteArray& key(CinchwaveType type) const { return type == CinchwaveEMG ? emg : eeg; }
    bool hasKey(CinchwaveType type) const { return key(type).size() == 16; }

    // Each text is 32 hex digits. A text that is not becomes an empty key and an error message
    // that names the key, not its value.
    static CinchwaveKeys fromHex(const QString& eegHex, const QString& emgHex, QString* error = nullptr);
    // A JSON file {"eeg": "<32 hex digits>", "emg": "<32 hex digits>"}.
    static CinchwaveKeys fromFile(const QString& path, QString* error = nullptr);
};
