/*
 * Turns a command message into a command name and an argument map in one SAX pass of
 * nlohmann-json, without building a document tree. TopLevelMembers tracks nesting depth: a key is
 * remembered only at depth 1, and each scalar or container start at that depth stores one value
 * under it, so nested content is walked but never stored. read() fills local copies and hands them
 * to the caller only when the whole parse succeeds.
 */
#include "jsonmessagereader.h"

#include <nlohmann/json.hpp>

namespace {

// Collects the members of the top-level object; depth 1 is inside it.
class TopLevelMembers : public nlohmann::json_sax<nlohmann::json>
{
public:
    TopLevelMembers(QString& command, QMap<QString, QString>& args) : m_command(command), m_args(args) {}

    // Null and binary values store an empty string; with isString false, a null command also ends
    // up empty.
    bool null() override { return scalar(QString()); }
    // Numbers and booleans are arguments as a client means them ({"node": 1} is node 1, not an
    // empty text that silently addresses node 0); a number keeps the text it was written with.
    bool boolean(bool value) override
    {
        return scalar(value ? QStringLiteral("true") : QStringLiteral("false"), false);
    }
    bool number_integer(number_integer_t value) override { return scalar(QString::number(value), false); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(QString::number(value), false); }
    // The number's source text is kept, so 2.50 stays "2.50" rather than being reformatted.
    bool number_float(number_float_t, const string_t& text) override
    {
        return scalar(QString::fromUtf8(text.data(), int(text.size())), false);
    }
    bool string(string_t& value) override
    {
        return scalar(QString::fromUtf8(value.data(), int(value.size())), true);
    }
    bool binary(binary_t&) override { return scalar(QString()); }
    bool start_object(std::size_t) override { return open(); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override
    {
        // An array as the whole message stops the parse by returning false; the text set here is
        // what read() reports.
        if (m_depth == 0)
            m_error = QStringLiteral("the message is not a JSON object");
        return m_depth > 0 && open();
    }
    bool end_array() override { return close(); }
    bool key(string_t& value) override
    {
        // Because keys are lower-cased, "Command" and "COMMAND" both name the command. A repeated
        // key keeps its last value.
        if (m_depth == 1)
            m_key = QString::fromUtf8(value.data(), int(value.size())).toLower();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override
    {
        m_error = QString::fromUtf8(e.what());
        return false;
    }

    const QString& error() const { return m_error; }

private:
    bool scalar(const QString& value, bool isString = false)
    {
        // The command itself must be a string.
        if (m_depth == 1)
            store(isString || m_key != QLatin1String("command") ? value : QString());
        return true;
    }
    bool open()
    {
        // An object or array under a top-level key stores an empty string first; the depth then
        // rises above 1, so its contents are ignored.
        if (m_depth == 1)
            store(QString()); // a container member is not a string
        ++m_depth;
        return true;
    }
    bool close()
    {
        --m_depth;
        return true;
    }
    void store(const QString& value)
    {
        if (m_key == QLatin1String("command"))
            m_command = value;
        else
            m_args[m_key] = value;
    }

    QString& m_command;
    QMap<QString, QString>& m_args;
    QString m_key;
    QString m_error;
    int m_depth = 0;
};

} // namespace

bool JsonMessageReader::read(const QByteArray& text, QString& command, QMap<QString, QString>& args,
                             QString& error)
{
    QString foundCommand;
    QMap<QString, QString> foundArgs;
    TopLevelMembers members(foundCommand, foundArgs);
    const bool ok = nlohmann::json::sax_parse(text.constData(), text.constData() + text.size(), &members);
    // On failure, command and args keep their earlier contents, and error gets the parser's
    // message or, if there is none, the not-an-object text.
    if (!ok) {
        error =
            members.error().isEmpty() ? QStringLiteral("the message is not a JSON object") : members.error();
        return false;
    }
    command = foundCommand;
    args = foundArgs;
    return true;
}
