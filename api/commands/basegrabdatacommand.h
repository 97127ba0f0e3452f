#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// A command that takes (and so clears) channel-wise samples the engine collected in data grab
// mode; outside grab mode there is nothing to take and it says so.
class BaseGrabDataCommand : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    BaseGrabDataCommand(TalvimarkModelAccess* model, QObject* parent = nullptr,
                        HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    virtual QVector<QVector<float>> readData(DeredoCore* core) = 0;
    // The engine buffer a "since" cursor poll reads (SinceCursor::Source), or -1 when the command
    // takes no cursor.
    virtual int cursorSource() const { return -1; }
    QMap<QString, QString> getArgumentDescriptions() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;

    // False with the grab-mode error when the check is on and the engine is not in grab mode.
    static bool checkGrabMode(const EngineNodeAccess* nodes, DeredoCore* core, bool check,
                              QJsonObject& result);

protected:
    bool checkGrabModeFlag = true;
};
