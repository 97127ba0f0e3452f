/*
 * Builds the application's control commands and reads each command's reference category. create
 * constructs the full set in one list, and categoryName reads the "category" class info that each
 * command class declares.
 */
#include "controlcommandset.h"

#include "addedfannotation.h"
#include "addfiletorecord.h"
#include "addlogitem.h"
#include "close.h"
#include "continuerecord.h"
#include "erasementalstate.h"
#include "gamemanage.h"
#include "getallsettings.h"
#include "getmentalstatefile.h"
#include "getsettings.h"
#include "getuserrecords.h"
#include "mentalstatestatus.h"
#include "pauserecord.h"
#include "recordmentalstate.h"
#include "records.h"
#include "screeninfo.h"
#include "setsettings.h"
#include "startmentalstaterecognition.h"
#include "startrecord.h"
#include "stopmentalstaterecognition.h"
#include "stoprecord.h"
#include "usermanage.h"
#include "version.h"

#include <QMetaClassInfo>

QList<HTWSCommand*> ControlCommandSet::create(TalvimarkModelAccess* model, QObject* parent)
{
    // There are 23 commands, each constructed with parent, so their lifetime follows that parent
    // in Qt's object tree.
    return {new StartRecord(model, parent),
            new StopRecord(model, parent),
            new PauseRecord(model, parent),
            new ContinueRecord(model, parent),
            new AddEDFAnnotation(model, parent),
            new AddFileToRecord(model, parent),
            new AddLogItem(model, parent),
            new Records(model, parent),
            new GetUserRecords(model, parent),
            new StartMentalStateRecognition(model, parent),
            new StopMentalStateRecognition(model, parent),
            new RecordMentalState(model, parent),
            new EraseMentalState(model, parent),
            new MentalStateStatus(model, parent),
            new GetMentalStateFile(model, parent),
            new GetAllSettings(model, parent),
            new GetSettings(model, parent),
            new SetSettings(model, parent),
            new Version(model, parent),
            new ScreenInfo(model, parent),
            new Close(model, parent),
            new UserManage(model, parent),
            new GameManage(model, parent)};
}

QString ControlCommandSet::categoryName(const QObject* command)
{
    // The lookup uses the object's runtime metaObject, so the entry declared by the concrete
    // subclass is the one found.
    const QMetaObject* meta = command->metaObject();
    const int index = meta->indexOfClassInfo("category");
    // indexOfClassInfo gives -1 when no "category" entry exists, which yields an empty name.
    return index < 0 ? QString() : QString::fromUtf8(meta->classInfo(index).value());
}
