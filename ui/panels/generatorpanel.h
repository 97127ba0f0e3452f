#pragma once

#include <QPointer>
#include <QWidget>

class PropertyListControl;
class VirtualDevicesSettings;

// The signal generator's settings on the device page while the generator runs: the rows of the
// generated settings editor for the "VirtualDevices" category, minus the EDF player's file. Edits
// are written through the settings object (stored at once) and the generator reads them there.
class GeneratorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit GeneratorPanel(VirtualDevicesSettings* settings, QWidget* parent = nullptr);
    ~GeneratorPanel() override;

    PropertyListControl* list() const { return m_list; }

private:
    QPointer<VirtualDevicesSettings> m_settings;
    PropertyListControl* m_list = nullptr;
};
