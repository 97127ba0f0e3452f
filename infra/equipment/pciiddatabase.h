#pragma once

#include <QString>

// Names of PCI vendors and devices from a pci.ids file (Debian's pci.ids package installs it as
// /usr/share/misc/pci.ids). The file is scanned on each lookup instead of being loaded: start-up
// asks for one or two adapters, and the file is over a megabyte.
class PciIdDatabase
{
public:
    struct Names
    {
        QString vendor; // empty when unknown
        QString device; // empty when unknown
    };

    // The first existing of the usual locations, or an empty path.
    static QString defaultPath();

    explicit PciIdDatabase(const QString& path = defaultPath());

    bool isAvailable() const;
    Names lookup(quint16 vendorId, quint16 deviceId) const;

private:
    QString m_path;
};
