#pragma once

#include "api/htwsserver.h"

class EnginePushBridge;
class HTWSCommandCategory;
class TalvimarkModelAccess;

// The application's command server: the chapters of the API reference, every command in the
// order the reference lists them, and the reference page built from the template resource.
// The commands act on the engines and settings the model offers.
class TalvimarkDataServer : public HTWSServer
{
    Q_OBJECT
public:
    static constexpr const char* referenceTemplate = ":/API/TalvimarkProAPI.proto.html";

    TalvimarkDataServer(int portHTTP, const QString& folder, TalvimarkModelAccess* model,
                        QObject* parent = nullptr, int portWebSocket = 1336);

    // The chapter with this name anywhere in the tree ("Device", "Recording", "Mental states",
    // "Miscellaneous", ...; the storage chapter has an empty name), or null.
    HTWSCommandCategory* category(const QString& name) const;

    TalvimarkModelAccess* model() const { return m_model; }

private:
    void createCategories();
    void createCommands();

    TalvimarkModelAccess* m_model;
    EnginePushBridge* m_pushBridge = nullptr;
};
