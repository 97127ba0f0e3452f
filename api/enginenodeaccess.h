#pragma once

class DeredoCore;

// How commands reach the engines ("nodes") of the application: the application model implements
// it over its ordered list of engines. Commands only ask here; what they do with an engine is
// their own business. Called from HTTP connection threads and the server's thread at once, so
// an implementation must be safe for concurrent calls (the engine list is fixed after start-up).
class EngineNodeAccess
{
public:
    virtual ~EngineNodeAccess() = default;

    virtual int engineCount() const = 0;
    // The engine at index, or null for an index outside the list (negative included).
    virtual DeredoCore* engine(int index) const = 0;
    virtual bool isDeviceStarted(DeredoCore* core) const = 0;
    virtual bool isDataGrabMode(DeredoCore* core) const = 0;
};
