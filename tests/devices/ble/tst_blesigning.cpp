// Signing of the belt's commands, checked against FIPS-197 and against the openssl command line.
#include "devices/ble/factory/bleconfig.h"
#include "devices/ble/protocol/aes128.h"
#include "devices/ble/protocol/cinchwavekeys.h"
#include "devices/ble/protocol/cinchwavemessages.h"
#include "devices/ble/protocol/cinchwavesigner.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The same hex text is passed to openssl's -K option and to CinchwaveKeys::fromHex, so both
// signers get the same key bytes.
const QString TestEegKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");
const QString TestEmgKey = QStringLiteral("F0E1D2C3B4A5968778695A4B3C2D1E0F");

// Closing the write channel lets openssl see the end of its input and finish. If the process does
// not start within 10 s or exits non-zero, the result is empty, and the callers' size checks then
// fail rather than compare against partial output.
QByteArray runOpenssl(const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted(10000))
        return {};
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}
} // namespace

class TstBleSigning : public QObject
{
    Q_OBJECT
private slots:
    void aesFips197_data();
    void aesFips197();
    void signatureMatchesOpenssl_data();
    void signatureMatchesOpenssl();
    void transmittedForm();
    void messageBytes();
    void keysFromConfiguration();
};

// Published FIPS-197 known-answer vectors, each a 16-byte key, a plaintext block and the expected
// ciphertext. They check Aes128 alone, before it is used for signing.
void TstBleSigning::aesFips197_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("appendix B") << QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c")
                                << QByteArray::fromHex("3243f6a8885a308d313198a2e0370734")
                                << QByteArray::fromHex("3925841d02dc09fbdc118597196a0b32");
    QTest::newRow("appendix C.1") << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")
                                  << QByteArray::fromHex("00112233445566778899aabbccddeeff")
                                  << QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a");
}

void TstBleSigning::aesFips197()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    Aes128::Key k;
    Aes128::Block in;
    // Each fixture is exactly 16 bytes, so the copies fill the Key and the Block completely.
    std::copy(key.begin(), key.end(), reinterpret_cast<char*>(k.data()));
    std::copy(plain.begin(), plain.end(), reinterpret_cast<char*>(in.data()));
    const Aes128::Block out = Aes128(k).encryptBlock(in);
    // Compared as hex, so a mismatch prints readable bytes.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(out.data()), 16).toHex(), cipher.toHex());
}

void TstBleSigning::signatureMatchesOpenssl_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("eeg settings") << CinchwaveMessages::eegSettings(1, false);
    QTest::newRow("stop") << CinchwaveMessages::stop();
    QTest::newRow("emg settings") << CinchwaveMessages::emgSettings();
    // SHA-256 of empty input is still 32 bytes, so an empty message gets a full signature like any
    // other.
    QTest::newRow("empty") << QByteArray();
}

void TstBleSigning::signatureMatchesOpenssl()
{
    QFETCH(QByteArray, message);
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        QFAIL("openssl is needed as the independent signer (scripts/install-deps.sh installs it)");
    // The oracle signs by taking the 32-byte SHA-256 digest and encrypting it with AES-128-CBC
    // under the EEG key, with a zero IV and no padding, which gives exactly two blocks.
    const QByteArray digest = runOpenssl({"dgst", "-sha256", "-binary"}, message);
    QCOMPARE(digest.size(), 32);
    const QByteArray expected = runOpenssl(
        {"enc", "-aes-128-cbc", "-K", TestEegKey, "-iv", QString(32, QLatin1Char('0')), "-nopad"}, digest);
    QCOMPARE(expected.size(), 32);
    const CinchwaveKeys keys = CinchwaveKeys::fromHex(TestEegKey, TestEmgKey);
    QCOMPARE(CinchwaveSigner::signData(message, keys.key(CinchwaveEEG)).toHex(), expected.toHex());
    // The same message signed with the EMG key must differ, so the chosen key takes part in the
    // signature.
    QVERIFY(CinchwaveSigner::signData(message, keys.key(CinchwaveEMG)) != expected);
}

void TstBleSigning::transmittedForm()
{
    const CinchwaveKeys keys = CinchwaveKeys::fromHex(TestEegKey, TestEmgKey);
    const QByteArray key = keys.key(CinchwaveEEG);
    // The wire size is four bytes per byte of message plus the 32-byte signature. stop() is 1
    // byte, so 4 × (1 + 32) = 132; the 18-byte eegSettings gives 4 × (18 + 32) = 200; the 15-byte
    // eeg21Settings gives 4 × 47.
    QCOMPARE(CinchwaveSigner::signedMessageBytes(CinchwaveMessages::eegSettings(0, false), key).size(), 200);
    QCOMPARE(CinchwaveSigner::signedMessageBytes(CinchwaveMessages::stop(), key).size(), 132);
    QCOMPARE(CinchwaveSigner::signedMessageBytes(CinchwaveMessages::eeg21Settings(1), key).size(),
             4 * (15 + 32));
    // Each byte becomes four big-endian bytes, sign-extended: 7F gives 0000007f but 80 gives
    // ffffff80.
    QCOMPARE(CinchwaveSigner::widen(QByteArray::fromHex("7F80FF00")).toHex(),
             QByteArray("0000007fffffff80ffffffff00000000"));
    // The wire form is the message followed by its signature, each byte widened.
    const QByteArray msg = CinchwaveMessages::stop();
    QCOMPARE(CinchwaveSigner::narrow(CinchwaveSigner::signedMessageBytes(msg, key)),
             msg + CinchwaveSigner::signData(msg, key));
    // No key, no message: nothing unsigned goes out by accident.
    QVERIFY(CinchwaveSigner::signedMessageBytes(msg, QByteArray()).isEmpty());
    // A four-byte group that no single byte widens to, here 00 00 01 7F, makes narrow return
    // nothing rather than a truncated byte.
    QVERIFY(CinchwaveSigner::narrow(QByteArray::fromHex("0000017F")).isEmpty());
}

void TstBleSigning::messageBytes()
{
    // These byte images fix the message lengths (18, 15, 9 and 1 bytes) that the size checks in
    // transmittedForm depend on.
    QCOMPARE(CinchwaveMessages::eegSettings(2, false).toHex(),
             QByteArray("0100000200ffff0002190000001e00000002"));
    QCOMPARE(CinchwaveMessages::eegSettings(3, true).toHex(), QByteArray("01000003000300000219"
                                                                         "0000001e00000002"));
    QCOMPARE(CinchwaveMessages::eeg21Settings(0).toHex(), QByteArray("0100000000ffffffff000200000002"));
    QCOMPARE(CinchwaveMessages::impedanceSettings().toHex(),
             QByteArray("0101000100ffff0002190000001e00000002"));
    QCOMPARE(CinchwaveMessages::emgSettings().toHex(), QByteArray("01000a001d00000200"));
    QCOMPARE(CinchwaveMessages::stop().toHex(), QByteArray("02"));
    QCOMPARE(CinchwaveMessages::ledBytes(1, 2, 3).toHex(), QByteArray("00010203"));
    // Each row is the requested rate, the expected rate code and the expected effective rate. 300
    // and 0 are not among the four listed rates and fall back to code 1, 250 Hz.
    const int rates[][3] = {{125, 0, 125},   {250, 1, 250}, {500, 2, 500},
                            {1000, 3, 1000}, {300, 1, 250}, {0, 1, 250}};
    for (const auto& r : rates) {
        QCOMPARE(CinchwaveMessages::rateCode(r[0]), r[1]);
        QCOMPARE(CinchwaveMessages::effectiveRate(r[0]), r[2]);
    }
}

void TstBleSigning::keysFromConfiguration()
{
    QString error;
    CinchwaveKeys keys = CinchwaveKeys::fromHex(TestEegKey, TestEmgKey, &error);
    QVERIFY(error.isEmpty());
    QVERIFY(keys.hasKey(CinchwaveEEG) && keys.hasKey(CinchwaveEMG));
    QCOMPARE(keys.key(CinchwaveEMG).toHex().toUpper(), TestEmgKey.toLatin1());

    // A malformed key is refused, and the message does not repeat the secret.
    const QString almost = TestEegKey.left(31) + QLatin1Char('G');
    // Only the last digit of almost is not hex, so only the EEG key is refused. The EMG key still
    // loads on its own, and the error names the failing slot without repeating the input.
    keys = CinchwaveKeys::fromHex(almost, TestEmgKey, &error);
    QVERIFY(!keys.hasKey(CinchwaveEEG));
    QVERIFY(keys.hasKey(CinchwaveEMG));
    QVERIFY(error.contains(QLatin1String("EEG")));
    QVERIFY(!error.contains(almost, Qt::CaseInsensitive));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keys.json"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A key file is a JSON object with eeg and emg hex strings.
    f.write(QStringLiteral("{\"eeg\": \"%1\", \"emg\": \"%2\"}").arg(TestEegKey, TestEmgKey).toUtf8());
    f.close();
    BleConfig config;
    config.keyFile = path;
    keys = config.keys(&error);
    // error still holds the text from the malformed key, so this passes only if a successful
    // keys() clears it.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(keys.key(CinchwaveEEG).toHex().toUpper(), TestEegKey.toLatin1());

    config.keyFile = dir.filePath(QStringLiteral("missing.json"));
    keys = config.keys(&error);
    // A missing file gives no keys and a non-empty error.
    QVERIFY(!keys.hasKey(CinchwaveEEG));
    QVERIFY(!error.isEmpty());

    // Explicit hex settings take the place of the file; the built-in file holds a usable pair.
    config.eegKeyHex = TestEmgKey;
    // The hex settings are swapped relative to the file, so reading the EMG hex back as the EEG
    // key shows that the settings were used and the file was not.
    config.emgKeyHex = TestEegKey;
    QCOMPARE(config.keys().key(CinchwaveEEG).toHex().toUpper(), TestEmgKey.toLatin1());
    // A default BleConfig reads its built-in key file, which must hold two different keys.
    keys = BleConfig().keys(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(keys.hasKey(CinchwaveEEG) && keys.hasKey(CinchwaveEMG));
    QVERIFY(keys.eeg != keys.emg);

    // --simulate-ble in the arguments turns simulation on; other flags leave it off.
    QVERIFY(BleConfig::simulateRequested({"talvimark", "--simulate-ble"}));
    QVERIFY(!BleConfig::simulateRequested({"talvimark", "--console"}));
}

QTEST_GUILESS_MAIN(TstBleSigning)
#include "tst_blesigning.moc"
