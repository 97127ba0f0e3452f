/*
 * Finds PCI vendor and device names by scanning a pci.ids file line by line on each lookup.
 * defaultPath() picks the first existing of three usual locations. lookup() walks unindented
 * vendor lines until the wanted vendor, then its tab-indented device lines, stopping at the
 * device, the next vendor line or the device class section.
 */
#include "infra/equipment/pciiddatabase.h"

#include <QFile>
#include <QStringList>

QString PciIdDatabase::defaultPath()
{
    const QStringList candidates{QStringLiteral("/usr/share/misc/pci.ids"),
                                 QStringLiteral("/usr/share/hwdata/pci.ids"),
                                 QStringLiteral("/usr/share/pci.ids")};
    for (const QString& path : candidates) {
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

PciIdDatabase::PciIdDatabase(const QString& path) : m_path(path) {}

bool PciIdDatabase::isAvailable() const
{
    return !m_path.isEmpty() && QFile::exists(m_path);
}

namespace {

// "10de  NVIDIA Corporation" -> id 0x10de and the text after the two spaces.
bool splitEntry(const QByteArray& line, quint16* id, QString* name)
{
    // Lines shorter than six bytes or without a space after the four hex digits are rejected;
    // trimmed() removes the separator spaces from the name.
    if (line.size() < 6 || line.at(4) != ' ')
        return false;
    bool ok = false;
    const uint value = line.left(4).toUInt(&ok, 16);
    if (!ok)
        return false;
    *id = quint16(value);
    *name = QString::fromUtf8(line.mid(4)).trimmed();
    return true;
}

} // namespace

PciIdDatabase::Names PciIdDatabase::lookup(quint16 vendorId, quint16 deviceId) const
{
    Names names;
    QFile file(m_path);
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return names;
    bool inVendor = false;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // Both LF and CRLF line ends are stripped.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        quint16 id = 0;
        QString name;
        // Unindented lines are vendors; one tab marks a device, two tabs a subsystem, which the
        // second-character check below skips.
        if (line.at(0) != '\t') {
            if (inVendor)
                break; // the vendor's block ended without the device
            // The device classes section ("C 03  Display controller") closes the vendor list.
            if (line.startsWith("C "))
                break;
            if (splitEntry(line, &id, &name) && id == vendorId) {
                // The vendor name is returned even when its device is not found.
                names.vendor = name;
                inVendor = true;
            }
        } else if (inVendor && line.size() > 1 && line.at(1) != '\t') {
            if (splitEntry(line.mid(1), &id, &name) && id == deviceId) {
                names.device = name;
                break;
            }
        }
    }
    return names;
}
