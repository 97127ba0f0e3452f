/*
 * Shows the record viewer's address in a label and, when embedding is on, in a web view created on
 * the first show. openFile recomputes m_url with the language current at that moment, and the
 * label always shows it. load only runs once the view exists, so calling openFile before the first
 * show just sets the URL that the show will load.
 */
#include "app/window/pageviewrecord.h"

#include "app/window/webviewfactory.h"
#include "infra/language/languagecontext.h"

#include <QLabel>
#include <QStackedLayout>
#include <QWebEngineView>

PageViewRecord::PageViewRecord(int apiPort, bool embedWeb, QWidget* parent)
    : Page(tr("Records"), tr("View recorded data for current profile"),
           QStringLiteral(":/Images/PageIcons/records.png"), parent),
      m_apiPort(apiPort), m_embedWeb(embedWeb), m_stack(new QStackedLayout(this)), m_address(new QLabel(this))
{
    setObjectName(QStringLiteral("pageViewRecord"));
    m_address->setAlignment(Qt::AlignCenter);
    m_address->setWordWrap(true);
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_stack->addWidget(m_address);
    // The language is read here once; a later language change reaches the URL only through
    // openFile.
    m_url = viewerUrl(m_apiPort, LanguageContext::currentLanguage());
    m_address->setText(m_url.toString());
}

QUrl PageViewRecord::viewerUrl(int apiPort, const QString& language, const QString& fileName)
{
    QString text = QStringLiteral("http://127.0.0.1:%1/edf/index.html#/?noLanguageSelector=true&lang=%2")
                       .arg(apiPort)
                       .arg(language);
    // Percent-encoding keeps a path's "&" or "#" from splitting the fragment's parameters; for
    // example "a&b.edf" becomes "a%26b.edf".
    if (!fileName.isEmpty())
        text += QStringLiteral("&file=") + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
    return QUrl(text, QUrl::StrictMode);
}

void PageViewRecord::openFile(QString fileName)
{
    m_file = fileName;
    m_url = viewerUrl(m_apiPort, LanguageContext::currentLanguage(), m_file);
    m_address->setText(m_url.toString());
    if (m_view)
        load();
}

void PageViewRecord::reload()
{
    if (m_view)
        load();
}

void PageViewRecord::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // The null check means a second show neither creates another view nor reloads.
    if (m_embedWeb && !m_view) {
        m_view = WebViewFactory::create(this);
        m_stack->addWidget(m_view);
        m_stack->setCurrentWidget(m_view);
        load();
    }
}

void PageViewRecord::load()
{
    m_view->load(m_url);
}
