#pragma once

#include "app/window/page.h"

#include <QPointer>

class QLabel;
class QStackedLayout;
class QWebEngineView;
class TalvimarkSettings;

// "Play": the games site in an embedded web view. Its address is the "GamesSite" setting, empty
// by default; without an address the page explains where to set it and contacts nobody.
class PageQuillarbor : public Page
{
    Q_OBJECT
public:
    PageQuillarbor(TalvimarkSettings* settings, bool embedWeb, QWidget* parent = nullptr);

    // The address the page shows, empty when none is configured.
    QString address() const;
    // True once a web view exists (only after an address was configured and the page loaded it).
    bool hasWebView() const { return m_view != nullptr; }
    QLabel* explanation() const { return m_explanation; }

public slots:
    void gotoHomepage();

private:
    QPointer<TalvimarkSettings> m_settings;
    bool m_embedWeb;
    QStackedLayout* m_stack;
    QLabel* m_explanation;
    QWebEngineView* m_view = nullptr;
};
