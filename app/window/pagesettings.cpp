/*
 * Builds the settings page: a title above the property tabs. The tabs get a stretch factor of one,
 * so they take all spare height, and they are built from the settings pointer passed in.
 */
#include "app/window/pagesettings.h"

#include "infra/settings/talvimarksettings.h"
#include "ui/settings/propertytabwidget.h"

#include <QLabel>
#include <QVBoxLayout>

PageSettings::PageSettings(TalvimarkSettings* settings, QWidget* parent)
    : Page(tr("Settings"), tr("System, device and connection settings"),
           QStringLiteral(":/Images/PageIcons/cog.png"), parent),
      m_tabs(new PropertyTabWidget(settings, this))
{
    setObjectName(QStringLiteral("pageSettings"));
    auto* title = new QLabel(tr("Settings"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_tabs, 1);
}
