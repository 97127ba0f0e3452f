// The window over the application model. Kept apart from the rest of the window so that tests,
// which build the window over engines of their own, do not link the model.
#include "app/model/talvimarkmodel.h"
#include "app/window/pagedevice.h"
#include "app/window/talvimarkmainwindow.h"

#include <QCoreApplication>

namespace {
WindowContext contextOf(TalvimarkModel* model)
{
    WindowContext context;
    if (!model)
        return context;
    context.settings = model->settings();
    context.virtualDevices = model->virtualDeviceSettings();
    context.engines = model->engines();
    for (int i = 0; i < context.engines.size(); ++i)
        context.portals << model->portal(i);
    context.apiPort = model->apiPort();
    return context;
}
} // namespace

TalvimarkMainWindow::TalvimarkMainWindow(TalvimarkModel* model, QWidget* parent)
    : BaseTalvimarkMainWindow(model ? model->settings() : nullptr, parent), m_context(contextOf(model)),
      m_model(model), m_ask(&QuestionHandler::messageBox)
{
    build();
    if (!model)
        return;
    model->setMainWindow(this);
    connect(model, &TalvimarkModel::favoriteDeviceTimeout, m_pageDevice, &PageDevice::setFavoriteCountdown);
    connect(model, &TalvimarkModel::favoriteDeviceChanged, m_pageDevice, &PageDevice::refreshFoundDevices);
    connect(model, &TalvimarkModel::foundDevicesChanged, m_pageDevice, &PageDevice::refreshFoundDevices);
    connect(m_pageDevice, &PageDevice::favoriteRequested, model, &TalvimarkModel::setFavoriteDevice);
    connect(m_pageDevice, &PageDevice::favoriteCountdownCancelled, model,
            &TalvimarkModel::manualCancelFavoriteDeviceAutoStart);
    m_pageDevice->setFavoriteCountdown(model->favoriteCountdown());
    // Closing the window ends the application: every record and device stops, the engines and
    // their threads end, then the event loop.
    connect(this, &BaseTalvimarkMainWindow::closing, model, [model] {
        model->finish();
        QCoreApplication::quit();
    });
}
