// The application style sheet: it is in the resources, Qt parses it without complaint, it sets
// the Roboto Condensed family, and its text sizes are in points or ems (which follow the screen's
// scale) rather than device pixels.
#include "ui/mentalstate/mentalstatepanel.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

QStringList g_warnings;

void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Only the style sheet's complaints: the offscreen platform warns about unrelated things.
    if (type != QtDebugMsg && type != QtInfoMsg &&
        message.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive))
        g_warnings << message;
}

QString styleSheet()
{
    QFile file(QStringLiteral(":/TalvimarkProStyles.css"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestStyles : public QObject
{
    Q_OBJECT
private slots:
    void appliesWithoutWarnings()
    {
        const QString css = styleSheet();
        QVERIFY(!css.isEmpty());
        QtMessageHandler previous = qInstallMessageHandler(collect);
        // The complaint looked for: a broken sheet raises it.
        g_warnings.clear();
        {
            QPushButton probe;
            probe.setStyleSheet(QStringLiteral("QPushButton { color: red; "));
            probe.show();
            QCoreApplication::processEvents();
        }
        const bool brokenNoticed = !g_warnings.isEmpty();
        g_warnings.clear();
        qApp->setStyleSheet(css);
        MentalStatePanel panel(nullptr);
        QPushButton button(QStringLiteral("Record"));
        panel.show();
        button.show();
        QCoreApplication::processEvents();
        qInstallMessageHandler(previous);
        QVERIFY(brokenNoticed);
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));

        QCOMPARE(button.font().family(), QStringLiteral("Roboto Condensed"));
        // The live state is set in large points, which scale with the screen.
        QCOMPARE(panel.liveStateLabel()->font().pointSizeF(), 28.0);
        QVERIFY(panel.liveStateLabel()->font().bold());
        qApp->setStyleSheet(QString());
    }

    // A font size in px would not follow a 200 % scale; points and ems do.
    void textSizesScale()
    {
        const QString css = styleSheet();
        const QRegularExpression pixelFont(QStringLiteral("font(-size)?\\s*:[^;]*\\d+\\s*px"));
        const QRegularExpressionMatch m = pixelFont.match(css);
        QVERIFY2(!m.hasMatch(), qPrintable(m.captured(0)));
        QVERIFY(css.contains(QStringLiteral("font-family: \"Roboto Condensed\"")));
    }
};

QTEST_MAIN(TestStyles)
#include "tst_styles.moc"
