/*
 * Builds the command server. The constructor first creates the reference chapters as a tree of
 * categories, then creates each command and attaches it to a chapter it looks up by name, and
 * finally builds the reference page from the template resource. Chapter texts are assembled as
 * HTML around separately translated sentences. The control set's commands are created together,
 * indexed by lower-cased name, and taken out one at a time at their place in the order,
 * interleaved with the data commands. The push bridge and the streaming commands come last, once
 * every chapter exists, and share the server's push hub.
 */
#include "talvimarkdataserver.h"

#include "api/commands/bci.h"
#include "api/commands/bcis.h"
#include "api/commands/concentration.h"
#include "api/commands/concentrationhistory.h"
#include "api/commands/controloptions.h"
#include "api/commands/currentdeviceinfo.h"
#include "api/commands/currentdevicesinfo.h"
#include "api/commands/devicecount.h"
#include "api/commands/disabledatagrabmode.h"
#include "api/commands/enabledatagrabmode.h"
#include "api/commands/filtereddata.h"
#include "api/commands/getdatastoragetime.h"
#include "api/commands/getdeviceinfo.h"
#include "api/commands/getfavoritedevicename.h"
#include "api/commands/getfilters.h"
#include "api/commands/getspectrum.h"
#include "api/commands/grabfiltereddata.h"
#include "api/commands/grabrawdata.h"
#include "api/commands/grabspectrum.h"
#include "api/commands/lastspectrum.h"
#include "api/commands/listdevices.h"
#include "api/commands/makefavorite.h"
#include "api/commands/meditation.h"
#include "api/commands/meditationhistory.h"
#include "api/commands/rawdata.h"
#include "api/commands/rhythms.h"
#include "api/commands/rhythmshistory.h"
#include "api/commands/setbsf.h"
#include "api/commands/setdatastoragetime.h"
#include "api/commands/setfilters.h"
#include "api/commands/sethpf.h"
#include "api/commands/setlpf.h"
#include "api/commands/setmontage.h"
#include "api/commands/startdevice.h"
#include "api/commands/startsearch.h"
#include "api/commands/stopsearch.h"
#include "api/control/controlcommandset.h"
#include "api/help.h"
#include "api/push/enginepushbridge.h"
#include "api/subscribe.h"
#include "api/talvimarkmodelaccess.h"
#include "api/unsubscribe.h"
#include "api/htwscommandcategory.h"

#include <QCoreApplication>

namespace {

// Depth-first, pre-order search: each category is tested before its subcategories, and the first
// match met in that order is returned. If two chapters shared a name, the earlier one would win.
// Names compare exactly, so "device" does not find "Device". Returns null when nothing matches.
HTWSCommandCategory* findCategory(const QList<HTWSCommandCategory*>& categories, const QString& name)
{
    for (HTWSCommandCategory* category : categories) {
        if (category->name() == name)
            return category;
        if (HTWSCommandCategory* found = findCategory(category->subcategories(), name))
            return found;
    }
    return nullptr;
}

// Each paragraph is translated on its own under the "IntroCategory" context and wrapped in <p>
// tags, so translators never see the markup. The closing example is kept outside translation as
// literal HTML.
QString introDescription()
{
    return QStringLiteral("<p>") +
           QCoreApplication::translate(
               "IntroCategory",
               "TalvimarkPro works as a server for HTTP requests and WebSocket connections. This page "
               "describes every command and lets you try it on the running application: press the "
               "\"Run\" button beside a command to send a live request.") +
           QStringLiteral("</p>\n<p>") +
           QCoreApplication::translate(
               "IntroCategory",
               "The HTTP interaction parts are marked with blue outlines. The HTTP server is reached at "
               "http://localhost:$port/ followed by the command (e.g. http://localhost:$port/meditation).") +
           QStringLiteral("</p>\n<p>") +
           QCoreApplication::translate(
               "IntroCategory",
               "The WebSocket interaction parts are marked with green outlines. The WebSocket server listens "
               "on port 1336 (ws://localhost:1336).") +
           QStringLiteral("</p>\n<p>") +
           QCoreApplication::translate(
               "IntroCategory",
               "The WebSocket server works in two modes: JSON (e.g. {\"command\":\"meditation\"}) and simple "
               "text (e.g. meditation), the text corresponding to the HTTP commands (e.g. "
               "rawData?node=1).") +
           QStringLiteral("</p>\n<p>") +
           QCoreApplication::translate(
               "IntroCategory",
               "All commands are case insensitive (e.g. \"RAWDATA\", \"rawData\", \"RawData\").") +
           QStringLiteral("</p>\n<p>") +
           QCoreApplication::translate(
               "IntroCategory",
               "Every answer has the fields \"result\" and \"time\": \"result\" is true when the command "
               "succeeded, \"time\" is the local time of the answer. For example:") +
           QStringLiteral(
               "</p>\n<pre><code>{\"result\": true, \"time\": \"2020-10-25 10:20:30\"}</code></pre>");
}

// A translated note followed by an HTML table with one row per entry of rows. For example, the
// first entry becomes <tr><td>8</td><td>125 Hz</td><td>O1, P3, C3, F3, F4, C4, P4, O2</td></tr>. A
// new channel configuration means a new entry here.
QString deviceDescription()
{
    QString html = QCoreApplication::translate(
        "DeviceCategory",
        "Data frequency depends on the number of selected channels. For devices with higher "
        "amount of supported channels it is possible to select less channels for greater data "
        "frequency.");
    html += QStringLiteral("<table><tr><th>") + QCoreApplication::translate("DeviceCategory", "Channels") +
            QStringLiteral("</th><th>") + QCoreApplication::translate("DeviceCategory", "Frequency") +
            QStringLiteral("</th><th>") + QCoreApplication::translate("DeviceCategory", "Names") +
            QStringLiteral("</th></tr>");
    const struct
    {
        int channels;
        int frequency;
        // Channel names are inserted as Latin-1 text and are not translated.
        const char* names;
    } rows[] = {
        {8, 125, "O1, P3, C3, F3, F4, C4, P4, O2"}, {6, 125, "O1, T3, Fp1, Fp2, T4, O2"}, {1, 1000, "O1"}};
    for (const auto& row : rows)
        html += QStringLiteral("<tr><td>%1</td><td>%2 Hz</td><td>%3</td></tr>")
                    .arg(row.channels)
                    .arg(row.frequency)
                    .arg(QLatin1String(row.names));
    return html + QStringLiteral("</table>");
}

// Uses the command as both the anchor target and the link text, so link("RawData") gives <a
// href="#RawData">RawData</a>.
QString link(const QString& command)
{
    return QStringLiteral("<a href=\"#%1\">%1</a>").arg(command);
}

} // namespace

// The steps run in a fixed order. The template path is set before anything else. Categories are
// created before createCommands looks them up by name. updateCommandReference runs last, so the
// reference it builds covers every chapter and command, including the streaming ones added at the
// end of createCommands.
TalvimarkDataServer::TalvimarkDataServer(int portHTTP, const QString& folder, TalvimarkModelAccess* model,
                                         QObject* parent, int portWebSocket)
    : HTWSServer(portHTTP, portWebSocket, folder, QStringLiteral("TM"), parent), m_model(model)
{
    setReferenceTemplatePath(QLatin1String(referenceTemplate));
    createCategories();
    createCommands();
    updateCommandReference();
}

// Searches the whole tree, starting from the top-level categories. createCommands relies on every
// name it asks for being present here, including the empty name of the storage chapter.
HTWSCommandCategory* TalvimarkDataServer::category(const QString& name) const
{
    return findCategory(categories(), name);
}

void TalvimarkDataServer::createCategories()
{
    // Top-level chapters are added in this order. Empty braces mean no subcategories, and passing
    // this as parent puts each category in the server's Qt object tree.
    addCategory(new HTWSCommandCategory(QStringLiteral("Intro"), introDescription(), {}, this));
    addCategory(new HTWSCommandCategory(QStringLiteral("Device"), deviceDescription(), {}, this));

    // The storage chapter is the one with an empty name, which is how createCommands finds it with
    // category(QString()). The %1 and %2 placeholders are filled after translation, so the
    // translated strings carry no links.
    const QString storage =
        QCoreApplication::translate(
            "DataCategory",
            "Data samples are stored for 'StorageTime' seconds, 10 seconds by default.'Grab...' commands get "
            "data and clear the queue, so the next time it is called - it returns only newly added "
            "samples.Some "
            "commands (e.g. %1 and %2) require enabled 'Data Grab Mode' in which the software stores data "
            "for "
            "several seconds. By default this feature is off for memory/processor optimisations.")
            .arg(link(QStringLiteral("RawData")), QStringLiteral("'...History'")) +
        QStringLiteral("<br/><br/>") +
        QCoreApplication::translate("DataCategory",
                                    "All data comes channel-wise. To get channel names use the %1 command.")
            .arg(link(QStringLiteral("CurrentDeviceInfo")));
    // Built the same way: each list item is translated alone, and the <ul>/<li> markup stays
    // outside the translated strings.
    const QString filters =
        QCoreApplication::translate("DataCategory",
                                    "Original data from the device is processing by several filters:") +
        QStringLiteral("<ul><li>") +
        QCoreApplication::translate(
            "DataCategory",
            "Low-pass filter (LPF) - minifies occurence of signals <strong>below</strong> it's value in Hz. "
            "Default is 40 Hz.") +
        QStringLiteral("</li><li>") +
        QCoreApplication::translate(
            "DataCategory",
            "Hi-pass filter (HPF) - minifies occurence of signals <strong>over</strong> it's value in Hz. "
            "Default is 2 Hz.") +
        QStringLiteral("</li><li>") +
        QCoreApplication::translate(
            "DataCategory",
            "Band stop filter (BSF) - <strong>strictly</strong> minifies signals <strong>equal</strong> to "
            "it's "
            "value in Hz. Default is 50 Hz.") +
        QStringLiteral("</li></ul>") +
        QCoreApplication::translate("DataCategory", "If a filter value is \"0\" - it is turned off.");
    // These six become subcategories of the storage-time chapter added just below. "Data samples"
    // has no text of its own and only groups the raw and filtered data commands.
    const QList<HTWSCommandCategory*> data{
        new HTWSCommandCategory(QString(), storage, {}, this),
        new HTWSCommandCategory(QStringLiteral("Filters"), filters, {}, this),
        new HTWSCommandCategory(QStringLiteral("Data samples"), QString(), {}, this),
        new HTWSCommandCategory(
            QStringLiteral("Spectrum"),
            QCoreApplication::translate(
                "DataCategory",
                "Spectrum is calculated via FFT of the filtered data. The dimension is in uV"),
            {}, this),
        new HTWSCommandCategory(
            QStringLiteral("Rhythms"),
            QCoreApplication::translate(
                "DataCategory", "By default the software calculated standard rhythms (alpha, beta, delta, "
                                "gamma, theta) and outputs their respective percentage (of overall "
                                "spectrum) values."),
            {}, this),
        new HTWSCommandCategory(
            QStringLiteral("Recording"),
            QCoreApplication::translate(
                "DataCategory", "The software starts recording filtered data to EDF and other data (rhythms, "
                                "meditation/concentration) to TMD file (stands for \"TalvimarkData\", really "
                                "just a \"CSV\")"),
            {}, this),
    };
    addCategory(
        new HTWSCommandCategory(QStringLiteral("Storage time and 'Data grab mode'"), QString(), data, this));

    // Four subchapters of the BCI chapter. "Shorthand" has no text and holds BCI and BCIs. "Mental
    // states" receives its commands from the control set through category names, not from a
    // variable in createCommands.
    const QList<HTWSCommandCategory*> bci{
        new HTWSCommandCategory(
            QStringLiteral("Meditation"),
            QCoreApplication::translate("BCICategory",
                                        "Percentage of how much the user is relaxed, meditated (high alpha)"),
            {}, this),
        new HTWSCommandCategory(
            QStringLiteral("Concentration"),
            QCoreApplication::translate("BCICategory", "Percentage of how much the user is focused"), {},
            this),
        new HTWSCommandCategory(
            QStringLiteral("Mental states"),
            QCoreApplication::translate(
                "BCICategory", "Discrete brain state recognition (states are recorded for every user and "
                               "every session separately)"),
            {}, this),
        new HTWSCommandCategory(QStringLiteral("Shorthand"), QString(), {}, this),
    };
    addCategory(new HTWSCommandCategory(
        QStringLiteral("BCI: meditation, concentration, mental&nbsp;states"),
        QCoreApplication::translate("BCICategory", "Standard BCI modes in TalvimarkPro are:"), bci, this));
    addCategory(new HTWSCommandCategory(QStringLiteral("Miscellaneous"), QString(), {}, this));
    // The streaming chapter is added last. createCommands looks it up only after creating the push
    // bridge and fills it with Subscribe and Unsubscribe.
    addCategory(new HTWSCommandCategory(
        QStringLiteral("Streaming"),
        QCoreApplication::translate(
            "StreamingCategory",
            "Over WebSocket a client may subscribe to what an engine produces instead of polling it: "
            "filtered or raw samples, rhythms, indices, spectra, signal quality, link statistics, "
            "device and record events. Every pushed message names its topic (\"push\"), the engine "
            "node, the running index of its first sample (\"index\") and its time (\"t\"), so a "
            "client can tell exactly which samples it holds and whether any were lost. Example: "
            "<code>{\"command\": \"subscribe\", \"topic\": \"filtered\", \"node\": 0}</code>. "
            "Over HTTP the grab commands accept <code>since</code> (the <code>next</code> of the "
            "previous answer, 0 at first), so several clients can poll one engine without taking "
            "each other's samples."),
        {}, this));
}

void TalvimarkDataServer::createCommands()
{
    // Every chapter looked up below is created in createCategories, so each pointer is expected to
    // be non-null.
    TalvimarkModelAccess* m = m_model;
    HTWSCommandCategory* device = category(QStringLiteral("Device"));
    HTWSCommandCategory* storage = category(QString());
    HTWSCommandCategory* filters = category(QStringLiteral("Filters"));
    HTWSCommandCategory* samples = category(QStringLiteral("Data samples"));
    HTWSCommandCategory* spectrum = category(QStringLiteral("Spectrum"));
    HTWSCommandCategory* rhythms = category(QStringLiteral("Rhythms"));
    HTWSCommandCategory* meditation = category(QStringLiteral("Meditation"));
    HTWSCommandCategory* concentration = category(QStringLiteral("Concentration"));
    HTWSCommandCategory* shorthand = category(QStringLiteral("Shorthand"));
    HTWSCommandCategory* misc = category(QStringLiteral("Miscellaneous"));

    // The order is the reference's order within each chapter; the recording, mental-state,
    // settings and application commands (api/control) take their places between these.
    QMap<QString, HTWSCommand*> control;
    // Each control command gets the chapter named for it by the set, including "Recording" and
    // "Mental states". It is then keyed by its lower-cased name, so the literals below match
    // whatever their letter case.
    for (HTWSCommand* command : ControlCommandSet::create(m, this)) {
        command->setCategory(category(ControlCommandSet::categoryName(command)));
        control.insert(command->name().toLower(), command);
    }
    // take removes the entry, so each control command can be placed only once; whatever is left in
    // control at the end was never placed.
    auto takeControl = [&control](const QString& name) { return control.take(name.toLower()); };
    addCommand(takeControl(QStringLiteral("GameManage")));
    addCommand(takeControl(QStringLiteral("UserManage")));
    addCommand(takeControl(QStringLiteral("GetMentalStateFile")));
    addCommand(takeControl(QStringLiteral("StopMentalStateRecognition")));
    addCommand(takeControl(QStringLiteral("StartMentalStateRecognition")));
    addCommand(takeControl(QStringLiteral("EraseMentalState")));
    addCommand(takeControl(QStringLiteral("RecordMentalState")));
    addCommand(takeControl(QStringLiteral("MentalStateStatus")));
    addCommand(takeControl(QStringLiteral("SetSettings")));
    addCommand(takeControl(QStringLiteral("GetSettings")));
    addCommand(takeControl(QStringLiteral("GetAllSettings")));
    addCommand(takeControl(QStringLiteral("ScreenInfo")));
    addCommand(takeControl(QStringLiteral("AddLogItem")));
    addCommand(takeControl(QStringLiteral("Close")));
    // ControlOptions is a data command placed among the control commands, in the Miscellaneous
    // chapter.
    addCommand(new ControlOptions(m, this, misc));
    addCommand(takeControl(QStringLiteral("Version")));
    addCommand(new SetMontage(m, this, device));
    addCommand(new GetFavoriteDeviceName(m, this, device));
    addCommand(new MakeFavorite(m, this, device));
    addCommand(new CurrentDevicesInfo(m, this, device));
    addCommand(new CurrentDeviceInfo(m, this, device));
    addCommand(new StartDevice(m, this, device));
    addCommand(new GetDeviceInfo(m, this, device));
    addCommand(new DeviceCount(m, this, device));
    addCommand(new ListDevices(m, this, device));
    addCommand(new StopSearch(m, this, device));
    addCommand(new StartSearch(m, this, device));
    addCommand(takeControl(QStringLiteral("Records")));
    addCommand(takeControl(QStringLiteral("GetUserRecords")));
    addCommand(takeControl(QStringLiteral("AddFileToRecord")));
    addCommand(takeControl(QStringLiteral("ContinueRecord")));
    addCommand(takeControl(QStringLiteral("PauseRecord")));
    addCommand(takeControl(QStringLiteral("StopRecord")));
    addCommand(takeControl(QStringLiteral("StartRecord")));
    addCommand(new GetSpectrum(m, this, spectrum));
    addCommand(new GrabSpectrum(m, this, spectrum));
    addCommand(new LastSpectrum(m, this, spectrum));
    addCommand(new RhythmsHistory(m, this, rhythms));
    addCommand(new Rhythms(m, this, rhythms));
    addCommand(takeControl(QStringLiteral("AddEDFAnnotation")));
    // The grab and plain data commands share the "Data samples" chapter. The grab ones also answer
    // cursor polls with "since" through SinceCursor.
    addCommand(new GrabRawData(m, this, samples));
    addCommand(new RawData(m, this, samples));
    addCommand(new GrabFilteredData(m, this, samples));
    addCommand(new FilteredData(m, this, samples));
    addCommand(new SetHPF(m, this, filters));
    addCommand(new SetBSF(m, this, filters));
    addCommand(new SetLPF(m, this, filters));
    addCommand(new SetFilters(m, this, filters));
    addCommand(new GetFilters(m, this, filters));
    addCommand(new GetDataStorageTime(m, this, storage));
    addCommand(new SetDataStorageTime(m, this, storage));
    addCommand(new DisableDataGrabMode(m, this, storage));
    addCommand(new EnableDataGrabMode(m, this, storage));
    addCommand(new BCIs(m, this, shorthand));
    addCommand(new BCI(m, this, shorthand));
    addCommand(new ConcentrationHistory(m, this, concentration));
    addCommand(new Concentration(m, this, concentration));
    addCommand(new MeditationHistory(m, this, meditation));
    addCommand(new Meditation(m, this, meditation));
    // help() comes from the base server; it is given the Miscellaneous chapter here rather than
    // being added to the list above.
    help()->setCategory(misc);
    // Q_ASSERT is checked only in debug builds, so in a release build an unplaced control command
    // goes unnoticed and is never added.
    Q_ASSERT(control.isEmpty()); // every control command has its place above

    // Push streaming over WebSocket: the engines publish through the bridge, clients choose topics
    // and nodes with Subscribe and Unsubscribe.
    m_pushBridge = new EnginePushBridge(pushHub(), m, this);
    HTWSCommandCategory* streaming = category(QStringLiteral("Streaming"));
    // Both commands act on the same hub the bridge publishes to, and both use the model to check
    // that a node exists.
    addCommand(new Subscribe(pushHub(), m, this, streaming));
    addCommand(new Unsubscribe(pushHub(), m, this, streaming));
}
