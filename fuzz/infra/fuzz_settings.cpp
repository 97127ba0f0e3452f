// Settings files and API values are outside input: feeds the bytes as an XML settings file, as
// JSON, as a multi-component document and as the text of every key, and checks that whatever
// got stored survives a save and reload unchanged.
#include "fuzz/fuzzaccepted.h"
#include "infra/settings/talvimarksettings.h"
#include "infra/settings/virtualdevicessettings.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Settings objects are described once and brought back to their defaults for every input;
// creating and describing them anew would cost more than the parsing under test.
struct Objects
{
    TalvimarkSettings input;
    VirtualDevicesSettings virtualDevices;
    TalvimarkSettings xmlCopy;
    TalvimarkSettings jsonCopy;

    void reset()
    {
        for (TalvimarkSettings* s : {&input, &xmlCopy, &jsonCopy}) {
            s->loadDefaults();
            s->setLanguage(BaseTalvimarkSettings::ru_RU); // NoDefault: not reset by loadDefaults()
        }
        virtualDevices.loadDefaults();
    }
};

// Whatever was stored must read back unchanged from both file forms.
void checkRoundTrip(Objects& o)
{
    const QString xml = o.input.saveToString();
    o.xmlCopy.loadFromXMLString(xml);
    if (o.xmlCopy.saveToString() != xml)
        std::abort();
    o.jsonCopy.loadFromJson(o.input.saveToJsonByteArray());
    if (o.jsonCopy.saveToString() != xml)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = (qInstallMessageHandler(quiet), true);
    (void)installed;
    static Objects o;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QString text = QString::fromUtf8(bytes);

    o.reset();
    const QString defaults = o.input.saveToString() + o.virtualDevices.saveToString();
    o.input.loadFromXMLString(text);
    o.input.loadFromJson(bytes);
    o.virtualDevices.loadFromJson(bytes);
    NTSettings::saveListFromString({&o.input, &o.virtualDevices}, text);
    if (o.input.saveToString() + o.virtualDevices.saveToString() != defaults)
        fuzz::noteAccepted(); // a value of the input was taken
    checkRoundTrip(o);

    // The API's SetSettings path: any text into any key.
    o.reset();
    const QString value = text.left(256);
    for (const QString& name : o.input.getPropertiesNames())
        o.input.setTextValue(name, value);
    checkRoundTrip(o);
    for (const QString& name : o.virtualDevices.getPropertiesNames())
        o.virtualDevices.setTextValue(name, value);
    o.virtualDevices.getAllCapabilitiesJson(true);
    return 0;
}
