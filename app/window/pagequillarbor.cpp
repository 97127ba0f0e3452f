/*
 * Shows the games site from the settings, switching a stacked layout between an explanation label
 * and a web view that is created on first use. gotoHomepage runs once at construction and again
 * whenever the settings report a changed games site, so the page follows the setting while it
 * runs. Without a usable http or https address the label explains where to set it and no view is
 * made. With embedding off, the label shows the address instead.
 */
#include "app/window/pagequillarbor.h"

#include "app/window/webviewfactory.h"
#include "infra/settings/talvimarksettings.h"

#include <QLabel>
#include <QStackedLayout>
#include <QUrl>
#include <QWebEngineView>

PageQuillarbor::PageQuillarbor(TalvimarkSettings* settings, bool embedWeb, QWidget* parent)
    : Page(tr("Play"), tr("Play games that respond to your brain activity on the TalvimarkPro games site"),
           QStringLiteral(":/Images/PageIcons/games.png"), parent),
      m_settings(settings), m_embedWeb(embedWeb), m_stack(new QStackedLayout(this)),
      m_explanation(new QLabel(this))
{
    setObjectName(QStringLiteral("pageQuillarbor"));
    m_explanation->setObjectName(QStringLiteral("pageExplanation"));
    m_explanation->setAlignment(Qt::AlignCenter);
    m_explanation->setWordWrap(true);
    m_stack->addWidget(m_explanation);
    // Null settings leave the address empty, so the page only ever shows the explanation.
    if (m_settings)
        connect(m_settings, &TalvimarkSettings::changedGamesSite, this, &PageQuillarbor::gotoHomepage);
    gotoHomepage();
}

QString PageQuillarbor::address() const
{
    return m_settings ? m_settings->getGamesSite().trimmed() : QString();
}

void PageQuillarbor::gotoHomepage()
{
    const QString site = address();
    const QUrl url = QUrl::fromUserInput(site);
    // fromUserInput gives a bare host name an http scheme, so it passes; other schemes are turned
    // away.
    if (site.isEmpty() || !url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        m_explanation->setText(
            tr("Games that respond to your brain activity are played on the games site.\n\n"
               "No games site is set. Turn on the advanced settings and enter the site's address "
               "as \"GamesSite\" on the Settings page; nothing is loaded until then."));
        m_stack->setCurrentWidget(m_explanation);
        return;
    }
    if (!m_embedWeb) {
        m_explanation->setText(url.toString());
        m_stack->setCurrentWidget(m_explanation);
        return;
    }
    // The view is created once and reused for every later address change.
    if (!m_view) {
        m_view = WebViewFactory::create(this);
        m_stack->addWidget(m_view);
    }
    m_view->load(url);
    m_stack->setCurrentWidget(m_view);
}
