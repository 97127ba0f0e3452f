// Settings files and API values are outside input: feeds the bytes as an XML settings file, as
// JSON, as a multi-component document and as the text of every key, and checks that whatever
// got stored survives a save and reload unchanged.
#include "infra/settings/talvimarksettings.h"
#include "infra/settings/virtualdevicessettings.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void checkRoundTrip(TalvimarkSettings& s)
{
    const QString xml = s.saveToString();
    TalvimarkSettings r;
    r.loadFromXMLString(xml);
    if (r.saveToString() != xml)
        std::abort();
    TalvimarkSettings j;
    j.loadFromJson(s.saveToJsonByteArray());
    if (j.saveToString() != xml)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = (qInstallMessageHandler(quiet), true);
    (void)installed;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QString text = QString::fromUtf8(bytes);

    TalvimarkSettings s;
    VirtualDevicesSettings v;
    s.loadFromXMLString(text);
    s.loadFromJson(bytes);
    v.loadFromJson(bytes);
    NTSettings::saveListFromString({&s, &v}, text);
    checkRoundTrip(s);

    // The API's SetSettings path: any text into any key.
    TalvimarkSettings t;
    const QString value = text.left(256);
    for (const QString& name : t.getPropertiesNames())
        t.setTextValue(name, value);
    checkRoundTrip(t);
    for (const QString& name : v.getPropertiesNames())
        v.setTextValue(name, value);
    v.getAllCapabilitiesJson(true);
    return 0;
}
