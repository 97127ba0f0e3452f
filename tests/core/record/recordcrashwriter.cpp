// Records the test signal through RecordSession with every file switched on, faster than real
// time, until it is killed. After each block it prints the samples per channel written so far,
// so that the test knows what the files must hold at least.
#include "core/record/recordsession.h"
#include "recordtestsignal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const int channels = 4;
    const int rate = 250;
    const int n = 25;
    RecordSession session;
    session.enableRecordRawEDF(true);
    session.enableRecordTDF(true);
    session.enableRecordSpectrum(true);
    session.startRecord(QString::fromLocal8Bit(argv[1]), true, recordtest::setup(channels, rate));
    if (!session.isRecording())
        return 1;
    session.addAnnotation(QStringLiteral("start"), 500, 0);
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    for (qint64 b = 0;; ++b) {
        if (b == 12)
            session.addLostPackets(8, start + 1200);
        session.writeBlock(recordtest::block(channels, rate, n, b, start));
        std::printf("%lld\n", (long long)((b + 1) * n));
        std::fflush(stdout);
        QThread::msleep(5); // 20x real time
    }
}
