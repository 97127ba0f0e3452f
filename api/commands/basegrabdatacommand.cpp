/*
 * A grab-data request is handled in this order. First, when the subclass names a cursor source and
 * the request asks for a "since" cursor, SinceCursor answers it. Otherwise grab mode is checked
 * unless a subclass clears checkGrabModeFlag, the grab arguments are read, and readData's samples
 * go under "data". The argument and return tables gain the cursor rows only for commands that have
 * a cursor source.
 */
#include "basegrabdatacommand.h"

#include "grabrequest.h"

#include "api/jsonanswerparts.h"
#include "api/push/sincecursor.h"
#include "api/talvimarkmodelaccess.h"

BaseGrabDataCommand::BaseGrabDataCommand(TalvimarkModelAccess* model, QObject* parent,
                                         HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, RequiresStartedDevice, parent, category)
{
}

bool BaseGrabDataCommand::checkGrabMode(const EngineNodeAccess* nodes, DeredoCore* core, bool check,
                                        QJsonObject& result)
{
    // With check false the engine's mode is not consulted at all.
    if (!check || nodes->isDataGrabMode(core))
        return true;
    result[QStringLiteral("error")] = grabModeMessage();
    return false;
}

bool BaseGrabDataCommand::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                             QMap<QString, QString>& args)
{
    // A cursor poll reads the rolling buffers, not the grab buffer: it needs no grab mode and takes
    // no one else's samples.
    if (cursorSource() >= 0 && SinceCursor::isRequested(args))
        return SinceCursor::answer(core, static_cast<SinceCursor::Source>(cursorSource()), args, result);
    // checkGrabModeFlag lets a subclass turn off the grab-mode requirement while still getting the
    // rest of this flow.
    if (!checkGrabMode(nodes(), core, checkGrabModeFlag, result))
        return false;
    GrabRequest request;
    if (!GrabRequest::read(args, result, request))
        return false;
    JsonAnswerParts::put(result, QStringLiteral("data"), readData(core));
    return true;
}

QMap<QString, QString> BaseGrabDataCommand::getArgumentDescriptions() const
{
    QMap<QString, QString> args = BaseDeredoCoreNodeCommand::getArgumentDescriptions();
    if (cursorSource() >= 0)
        args.insert(SinceCursor::argumentName, SinceCursor::argumentDescription());
    return args;
}

QMap<QString, QString> BaseGrabDataCommand::getReturnsDescriptions() const
{
    QMap<QString, QString> returns = BaseDeredoCoreNodeCommand::getReturnsDescriptions();
    if (cursorSource() >= 0)
        returns.insert(SinceCursor::returnsDescriptions());
    return returns;
}
