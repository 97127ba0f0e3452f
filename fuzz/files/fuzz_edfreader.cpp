// Feeds arbitrary bytes to the EDF/BDF header parser and the annotation (TAL) decoder, as an
// in-memory file: they must reject or read it without crashing, hanging or allocating beyond
// what the input justifies. When the file opens, a few samples are read as well.
#include "files/edf/edfannotation.h"
#include "files/edf/edffilereader.h"
#include "fuzz/fuzzaccepted.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    // The annotation decoder on its own, as if the input were one record's annotation signal.
    QVector<EdfAnnotation> annotations;
    EdfAnnotationCodec::decode(bytes.constData(), bytes.size(), true, &annotations);

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    EdfFileReader reader;
    QString error;
    if (!reader.open(&buffer, bytes.size(), &error))
        return 0;
    fuzz::noteAccepted();
    for (int s : reader.dataSignals()) {
        const qint64 n = std::min<qint64>(reader.samplesInSignal(s), 64);
        double out[64];
        reader.readPhysical(s, 0, n, out);
        reader.readPhysical(s, reader.samplesInSignal(s) - n, n, out);
    }
    reader.recordOnset(reader.recordCount() - 1);
    return 0;
}
