/*
 * Rewrites the text one UTF-16 unit at a time: lower-case Cyrillic through kLower, upper-case
 * through the same table with its first Latin letter capitalised, ё and Ё as e and E, and any
 * other unit copied unchanged.
 */
#include "core/record/transliteration.h"

namespace {

// Lower-case Cyrillic letters U+0430..U+044F and their transcription.
const char* const kLower[32] = {"a",  "b",  "v",  "g",    "d", "e", "zh", "z", "i",  "y", "k",
                                "l",  "m",  "n",  "o",    "p", "r", "s",  "t", "u",  "f", "kh",
                                "ts", "ch", "sh", "shch", "",  "y", "",   "e", "yu", "ya"};

} // namespace

QString Transliteration::toLatin(const QString& text)
{
    QString out;
    // Only a starting size: a letter whose entry has several Latin letters makes the output longer
    // than the input.
    out.reserve(text.size());
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u >= 0x0430 && u <= 0x044F) {
            out += QLatin1String(kLower[u - 0x0430]);
        } else if (u >= 0x0410 && u <= 0x042F) {
            const QString lower = QLatin1String(kLower[u - 0x0410]);
            // An empty entry drops the letter; otherwise only the first letter is capitalised, so
            // a capital whose entry is "zh" gives "Zh".
            if (!lower.isEmpty())
                out += lower.at(0).toUpper() + lower.mid(1);
        } else if (u == 0x0451) { // ё
            out += QLatin1String("e");
        } else if (u == 0x0401) { // Ё
            out += QLatin1String("E");
        } else {
            out += ch;
        }
    }
    return out;
}
