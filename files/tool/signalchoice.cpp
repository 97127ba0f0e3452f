/*
 * Turns comma-separated signal items into zero-based indexes into labels. Each trimmed item is
 * tried first as a label and then as a one-based number, and resolution stops at the first item
 * that fails.
 */
#include "files/tool/signalchoice.h"

bool SignalChoice::resolve(const QStringList& arguments, const QStringList& labels, QVector<int>* indexes,
                           QString* error)
{
    // Cleared first, so on failure the list keeps only the indexes resolved before the bad item.
    indexes->clear();
    for (const QString& argument : arguments) {
        for (const QString& raw : argument.split(QLatin1Char(','))) {
            const QString item = raw.trimmed();
            // An empty item, as in "Fz,,Cz" or after a trailing comma, is refused.
            if (item.isEmpty()) {
                *error = QStringLiteral("--signals has an empty item in \"%1\"").arg(argument);
                return false;
            }
            int found = -1;
            int matches = 0;
            // Counts every matching trimmed label but keeps the first match.
            for (int i = 0; i < labels.size(); ++i)
                if (labels[i].trimmed() == item) {
                    if (matches++ == 0)
                        found = i;
                }
            if (matches > 1) {
                *error = QStringLiteral("label \"%1\" names %2 signals; choose one by its number")
                             .arg(item)
                             .arg(matches);
                return false;
            }
            // The number is tried only when no label matched. With labels {"Fz","2"}, item "2"
            // gives index 1 by label and item "1" gives index 0 by number.
            if (matches == 0) {
                bool isNumber = false;
                const int number = item.toInt(&isNumber);
                if (!isNumber || number < 1 || number > labels.size()) {
                    *error = QStringLiteral("no signal is labelled or numbered \"%1\" (the file has %2 "
                                            "signals, numbered from 1)")
                                 .arg(item)
                                 .arg(labels.size());
                    return false;
                }
                found = number - 1;
            }
            indexes->append(found);
        }
    }
    return true;
}
