// The rolling buffer against a plain oracle: a deque that keeps the last `capacity` samples.
#include "core/rollingbuffer.h"

#include <QRandomGenerator>
#include <QTest>

#include <deque>

class TestRollingBuffer : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheNewestSamples_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("maxBlock");
        QTest::newRow("blocks far below the capacity") << 1250 << 13;
        QTest::newRow("blocks around the capacity") << 40 << 90;
        QTest::newRow("capacity 1") << 1 << 4;
        QTest::newRow("no capacity") << 0 << 5;
    }

    // Many blocks of random sizes (some empty, some larger than the capacity): after each, the
    // buffer holds what the oracle holds, in order, also across its compactions.
    void keepsTheNewestSamples()
    {
        QFETCH(int, capacity);
        QFETCH(int, maxBlock);
        RollingBuffer buffer;
        buffer.setCapacity(capacity);
        std::deque<float> oracle;
        QRandomGenerator rng(static_cast<quint32>(capacity * 31 + maxBlock));
        float next = 0.0f;
        for (int b = 0; b < 3000; ++b) {
            const int count = rng.bounded(maxBlock + 1);
            std::vector<float> block(static_cast<size_t>(count));
            for (float& v : block)
                v = next++;
            buffer.append(block.data(), count);
            oracle.insert(oracle.end(), block.begin(), block.end());
            while (static_cast<int>(oracle.size()) > capacity)
                oracle.pop_front();
            QCOMPARE(buffer.size(), static_cast<int>(oracle.size()));
            if (b % 97 == 0 || count >= capacity) {
                const QVector<float> v = buffer.toVector();
                QVERIFY2(std::equal(v.begin(), v.end(), oracle.begin(), oracle.end()),
                         qPrintable(QStringLiteral("block %1").arg(b)));
            }
        }
    }

    // A taken or copied vector is the reader's own: later appends must not change it.
    void copiesAreIndependent()
    {
        RollingBuffer buffer;
        buffer.setCapacity(8);
        const float a[] = {1, 2, 3, 4, 5};
        buffer.append(a, 5);
        const QVector<float> copy = buffer.toVector();
        const QVector<float> taken = buffer.take();
        QVERIFY(buffer.isEmpty());
        const float b[] = {9, 9, 9, 9, 9, 9, 9, 9};
        buffer.append(b, 8);
        buffer.append(b, 3);
        const QVector<float> expected{1, 2, 3, 4, 5};
        QCOMPARE(copy, expected);
        QCOMPARE(taken, expected);
        QCOMPARE(buffer.toVector(), QVector<float>(8, 9.0f));
    }
};

QTEST_GUILESS_MAIN(TestRollingBuffer)
#include "tst_rollingbuffer.moc"
