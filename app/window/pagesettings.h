#pragma once

#include "app/window/page.h"

class PropertyTabWidget;
class TalvimarkSettings;

// "Settings": the application settings as property lists, one tab per category, generated from
// the settings' metadata; every edit is stored at once.
class PageSettings : public Page
{
    Q_OBJECT
public:
    explicit PageSettings(TalvimarkSettings* settings, QWidget* parent = nullptr);

    PropertyTabWidget* tabs() const { return m_tabs; }

private:
    PropertyTabWidget* m_tabs;
};
