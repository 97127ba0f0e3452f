#include "ui/panels/generatorpanel.h"

#include "infra/settings/virtualdevicessettings.h"
#include "ui/settings/propertylistcontrol.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// The rows of the generator, in the order a user sets it up: the kind of signal first, then
// its rate and shape. The EDF player's file belongs to the player, not here.
const char* const GeneratorProperties[] = {
    "SignalType",
    "GeneratorSamplingRate",
    "GeneratorAmplitude",
    "GeneratorBaseFrequency",
    "GeneratorSecondFrequency",
    "GeneratorFrequencyIncrement",
    "GeneratorECGbpm",
    "GeneratorECGHRV",
    "GeneratorChannelNames",
};

} // namespace

GeneratorPanel::GeneratorPanel(VirtualDevicesSettings* settings, QWidget* parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("generatorPanel"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("Generator"));
    title->setObjectName(QStringLiteral("panelTitle"));
    layout->addWidget(title);
    m_list = new PropertyListControl;
    if (settings) {
        for (const char* name : GeneratorProperties)
            m_list->addProperty(settings, QString::fromLatin1(name));
    }
    layout->addWidget(m_list);
    layout->addStretch(1);
}

GeneratorPanel::~GeneratorPanel() = default;
