/*
 * Builds the API reference HTML from a template file, or from a minimal built-in page when the
 * path is empty or the file cannot be opened. build() copies the server's commands into m_pending,
 * and renderCategory walks the category tree depth first, removing each command it renders so that
 * none appears twice. Whatever is left after every category has been walked is appended at the
 * end. The placeholders are then substituted. The finished page is cached, so later calls return
 * it unchanged.
 */
#include "apireferencebuilder.h"

#include "htwscommand.h"
#include "htwscommandcategory.h"
#include "htwsserver.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Double quotes become single quotes so the text stays inside the double-quoted attribute it is
// written into.
QString attributeText(QString text)
{
    return text.replace(QLatin1Char('"'), QLatin1Char('\''));
}

// Entries come in key order, joined by '|': {a: "x", b: "y"} gives ` arg="a - x|b - y"`. The
// leading space lets it be appended straight after the tag name or the previous attribute.
QString tableAttribute(const char* name, const QMap<QString, QString>& table)
{
    QStringList entries;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        entries << it.key() + QStringLiteral(" - ") + attributeText(it.value());
    return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + entries.join(QLatin1Char('|')) +
           QLatin1Char('"');
}

} // namespace

APIReferenceBuilder::APIReferenceBuilder(const QString& templatePath, const HTWSServer* server)
    : m_templatePath(templatePath), m_server(server)
{
}

QString APIReferenceBuilder::build()
{
    // A second call skips the template read and the rendering and returns the cached page.
    if (m_built)
        return m_page;

    // Fallback page that holds only the commands placeholder, so the rendered body still has a
    // place to go.
    QString page = QStringLiteral("<html><head></head><body><commands/></body></html>");
    if (!m_templatePath.isEmpty()) {
        QFile file(m_templatePath);
        if (file.exists() && file.open(QIODevice::ReadOnly))
            page = QString::fromUtf8(file.readAll());
    }

    QString body;
    // Working copy; renderCategory erases what it renders, and what remains afterwards belongs to
    // no walked category.
    m_pending = m_server->commands();
    // Top-level categories are h2 headings numbered 1, 2, 3 and so on in the server's order.
    int number = 1;
    for (const HTWSCommandCategory* category : m_server->categories())
        renderCategory(category, 2, number++, body);
    // Commands whose category is not reached from the top-level list land here, after every
    // heading.
    for (const HTWSCommand* command : qAsConst(m_pending))
        body += renderCommand(command);
    m_pending.clear();

    // QString::replace substitutes every occurrence, so a template may repeat any placeholder.
    page.replace(QStringLiteral("<commands/>"), body);
    page.replace(QStringLiteral("$version"), QCoreApplication::applicationVersion());
    page.replace(QStringLiteral("$port"), QString::number(m_server->portHTTP()));
    page.replace(QStringLiteral("$Arguments"),
                 QCoreApplication::translate("APIReferenceBuilder", "Arguments"));
    page.replace(QStringLiteral("$Returns"), QCoreApplication::translate("APIReferenceBuilder", "Returns"));
    page.replace(QStringLiteral("$Usage"), QCoreApplication::translate("APIReferenceBuilder", "Usage"));
    page.replace(QStringLiteral("$or"), QCoreApplication::translate("APIReferenceBuilder", "or"));
    m_page = page;
    m_built = true;
    return m_page;
}

void APIReferenceBuilder::renderCategory(const HTWSCommandCategory* category, int level, int number,
                                         QString& body)
{
    const QString tag = QString::number(level);
    // Only level 2 gets a number: a top-level category renders as <h2>1. Name</h2>, while its
    // subcategories become <h3>Name</h3> with no number.
    const QString prefix = level < 3 ? QString::number(number) + QStringLiteral(". ") : QString();
    body += QStringLiteral("<h") + tag + QLatin1Char('>') + prefix + category->name() +
            QStringLiteral("</h") + tag + QStringLiteral(">\n");
    if (!category->description().isEmpty())
        body += category->description() + QStringLiteral("<br/><br/>\n");
    int subNumber = 1;
    // Subcategories are rendered before this category's own commands, so those commands appear
    // after all nested headings.
    for (const HTWSCommandCategory* sub : category->subcategories())
        renderCategory(sub, level + 1, subNumber++, body);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if ((*it)->category() == category) {
            body += renderCommand(*it);
            // erase returns the next element, so the loop neither skips an element nor uses an
            // invalidated iterator.
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
}

QString APIReferenceBuilder::renderCommand(const HTWSCommand* command)
{
    // A secret command renders as nothing; it is still erased from m_pending, so it is not
    // appended at the end either.
    if (command->isSecret())
        return QString();
    QString element = QStringLiteral("<cmd");
    const QString description = command->getDescription();
    if (!description.isEmpty())
        element += QStringLiteral(" desc=\"") + attributeText(description) + QLatin1Char('"');
    const QMap<QString, QString> args = command->getArgumentDescriptions();
    if (!args.isEmpty())
        element += tableAttribute("arg", args);
    const QMap<QString, QString> returns = command->getReturnsDescriptions();
    if (!returns.isEmpty())
        element += tableAttribute("returns", returns);
    // The element text is the command's C++ class name, taken from its meta-object.
    element += QLatin1Char('>') + QString::fromLatin1(command->metaObject()->className()) +
               QStringLiteral("</cmd>\n");
    return element;
}
