// Text, number and digest helpers: DES text cipher, MD5, splitting, number and
// date checks, rounding, capital-numeral amounts and the small platform helpers.
#include "app/desex.h"
#include "app/utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A text with one character per byte of a hexadecimal byte string.
QString BytesText(const char *hex)
{
    return QString::fromLatin1(QByteArray::fromHex(hex));
}

// The message of the ZelkoError that f raises, or "<no error>".
template <typename F>
QString RaisedText(F f)
{
    try {
        f();
    } catch (const ZelkoError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

QString Exact(double v)
{
    return QString::number(v, 'g', 17);
}

} // namespace

class TstUtils : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { SetOpenUrlHandler(nullptr); }

    void desKnownAnswers_data();
    void desKnownAnswers();
    void desDecryptKnownAnswers_data();
    void desDecryptKnownAnswers();
    void desTextEdgeCases();
    void desKeyPadding();
    void desRoundTrip_data();
    void desRoundTrip();

    void hexToInt_data();
    void hexToInt();

    void md5OfText_data();
    void md5OfText();
    void md5OfFile();

    void splitText_data();
    void splitText();

    void isNumericInput_data();
    void isNumericInput();
    void isFloatText_data();
    void isFloatText();
    void isDateText_data();
    void isDateText();
    void safeConversions();

    void roundFloat_data();
    void roundFloat();

    void moneyToChinese_data();
    void moneyToChinese();
    void moneyToChineseKeepsEveryFen();
    void moneyToChineseTooLarge_data();
    void moneyToChineseTooLarge();

    void openUrl();
    void fileVersionAndSize();
    void systemNames();
    void newGuid();
};

// FIPS / NBS DES vectors; plain texts here end in a non-zero byte so that the
// text cipher takes them as they are.
void TstUtils::desKnownAnswers_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("cipher");
    QTest::newRow("textbook") << "133457799BBCDFF1" << "0123456789ABCDEF" << "85E813540F0AB405";
    QTest::newRow("now is the time, 3 blocks")
        << "0123456789ABCDEF" << "4E6F77206973207468652074696D6520666F7220616C6C20"
        << "3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53";
    QTest::newRow("zero output") << "0E329232EA6D0D73" << "8787878787878787" << "0000000000000000";
    QTest::newRow("variable plaintext 64") << "0101010101010101" << "0000000000000001" << "166B40B44ABA4BD6";
    QTest::newRow("random set 1") << "7CA110454A1A6E57" << "01A1D6D039776742" << "690F5B0D9A26939B";
    // Text inputs, padded with zero bytes to whole blocks (checked with openssl des-ecb -nopad).
    QTest::newRow("short text, short key") << "6B65790000000000" << "616263" << "C44C70EADC715A3D";
    QTest::newRow("9 characters") << "3132333435363738" << "313233343536373839"
                                  << "96D0028878D58C89C733FA06CE00A12B";
}

void TstUtils::desKnownAnswers()
{
    QFETCH(QString, key);
    QFETCH(QString, plain);
    QFETCH(QString, cipher);
    const QString k = BytesText(key.toLatin1());
    const QString p = BytesText(plain.toLatin1());
    QCOMPARE(DesEncryptHex(p, k), cipher);
    QCOMPARE(DesDecryptHex(cipher, k), p);
    QCOMPARE(DesDecryptHex(cipher.toLower(), k), p);
    QCOMPARE(DesDecryptText(DesEncryptText(p, k), k), p);
}

// Vectors whose plain text ends in zero bytes: deciphering drops them.
void TstUtils::desDecryptKnownAnswers_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("cipher");
    QTest::addColumn<QString>("plain");
    QTest::newRow("variable plaintext 1") << "0101010101010101" << "95F8A5E5DD31D900" << "80";
    QTest::newRow("variable key 1, all zero") << "8001010101010101" << "95A8D72813DAA94D" << "";
}

void TstUtils::desDecryptKnownAnswers()
{
    QFETCH(QString, key);
    QFETCH(QString, cipher);
    QFETCH(QString, plain);
    QCOMPARE(DesDecryptHex(cipher, BytesText(key.toLatin1())), BytesText(plain.toLatin1()));
}

void TstUtils::desTextEdgeCases()
{
    const QString key = QStringLiteral("zelko");
    QCOMPARE(DesEncryptHex(QString(), key), QString());
    QCOMPARE(DesDecryptHex(QString(), key), QString());
    QCOMPARE(DesEncryptText(QString(), key), QString());

    const QString nine = QStringLiteral("sa@12345!");
    const QString hex = DesEncryptHex(nine, key);
    QCOMPARE(hex.size(), 32);
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(hex).hasMatch(), qPrintable(hex));
    QCOMPARE(DesDecryptHex(hex, key), nine);

    // The enciphered text holds one character 0-255 per byte.
    const QString cipher = DesEncryptText(nine, key);
    QCOMPARE(cipher.size(), 16);
    for (QChar c : cipher)
        QVERIFY(c.unicode() <= 0xFF);

    // A remainder shorter than a block is ignored when deciphering; so is a lone hex digit.
    QCOMPARE(DesDecryptText(cipher + QStringLiteral("xyz"), key), nine);
    QCOMPARE(DesDecryptHex(hex + QStringLiteral("A"), key), nine);

    QCOMPARE(RaisedText([&] { DesEncryptText(QStringLiteral("abc") + QChar(0), key); }),
             QStringLiteral("Error: the last char is NULL char."));
    QCOMPARE(RaisedText([&] { DesDecryptHex(QStringLiteral("0G"), key); }),
             QStringLiteral("Error: not a Hex String"));

    // Characters above 255 are taken by their low byte.
    QCOMPARE(DesEncryptText(QString(QChar(0x4E2D)), key), DesEncryptText(QString(QChar(0x2D)), key));
}

void TstUtils::desKeyPadding()
{
    const QString text = QStringLiteral("password");
    QCOMPARE(DesEncryptHex(text, QStringLiteral("abc")),
             DesEncryptHex(text, QStringLiteral("abc") + QString(5, QChar(0))));
    QCOMPARE(DesEncryptHex(text, QString()), DesEncryptHex(text, QString(8, QChar(0))));
    QCOMPARE(DesEncryptHex(text, QStringLiteral("abcdefghXYZ")), DesEncryptHex(text, QStringLiteral("abcdefgh")));
    QVERIFY(DesEncryptHex(text, QStringLiteral("abcdefgh")) != DesEncryptHex(text, QStringLiteral("abcdefgj")));
    // DES takes the lowest bit of every key byte as parity and ignores it.
    QCOMPARE(DesEncryptHex(text, QStringLiteral("abcdefgh")), DesEncryptHex(text, QStringLiteral("abcdefgi")));
    QCOMPARE(DesDecryptHex(DesEncryptHex(text, QStringLiteral("k")), QStringLiteral("k")), text);
}

void TstUtils::desRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QString allBytes;
    for (int c = 1; c < 256; ++c)
        allBytes.append(QChar(char16_t(c)));
    QTest::newRow("one char") << "x" << "key";
    QTest::newRow("exactly one block") << "12345678" << "12345678";
    QTest::newRow("inner zero char") << QString(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")) << "k";
    QTest::newRow("every byte value") << allBytes << QString(QStringLiteral("\u00FF\u0080key\u0001"));
    QTest::newRow("long key") << "db password with blanks " << "a much longer key than eight";
}

void TstUtils::desRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    const QString hex = DesEncryptHex(text, key);
    QCOMPARE(hex.size(), ((text.size() + 7) / 8) * 16);
    QCOMPARE(DesDecryptHex(hex, key), text);
}

void TstUtils::hexToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("error");
    const QString bad = QStringLiteral("Error: not a Hex String");
    QTest::newRow("zero") << "0" << qint64(0) << "";
    QTest::newRow("empty") << "" << qint64(0) << "";
    QTest::newRow("upper") << "FF" << qint64(255) << "";
    QTest::newRow("lower") << "ff" << qint64(255) << "";
    QTest::newRow("mixed") << "1aB2" << qint64(0x1AB2) << "";
    QTest::newRow("largest") << "7FFFFFFFFFFFFFFF" << std::numeric_limits<qint64>::max() << "";
    QTest::newRow("letter G") << "1G" << qint64(0) << bad;
    QTest::newRow("blank") << "1 " << qint64(0) << bad;
    QTest::newRow("minus") << "-1" << qint64(0) << bad;
    QTest::newRow("0x prefix") << "0x10" << qint64(0) << bad;
    QTest::newRow("too large") << "8000000000000000" << qint64(0) << bad;
}

void TstUtils::hexToInt()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QFETCH(QString, error);
    if (error.isEmpty())
        QCOMPARE(HexToInt(text), value);
    else
        QCOMPARE(RaisedText([&] { HexToInt(text); }), error);
}

void TstUtils::md5OfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    QTest::newRow("abc") << "abc" << "900150983CD24FB0D6963F7D28E17F72";
    QTest::newRow("empty") << "" << "D41D8CD98F00B204E9800998ECF8427E";
    // GBK bytes D6 D0 CE C4 C3 DC C2 EB (iconv -t GBK)
    QTest::newRow("chinese") << QStringLiteral("中文密码") << "CAB54837B8CB3345B7D7BD03E904D1C8";
    // code page 936 writes the euro sign as the single byte 80
    QTest::newRow("euro sign") << QStringLiteral("€") << "8D39DD7EEF115EA6975446EF4082951F";
}

void TstUtils::md5OfText()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(MD5OfText(text), digest);
}

void TstUtils::md5OfFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto write = [&](const QString &name, const QByteArray &data) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(data), data.size());
    };
    write(QStringLiteral("abc.txt"), "abc");
    write(QStringLiteral("empty.txt"), QByteArray());
    write(QStringLiteral("million.txt"), QByteArray(1000000, 'a'));
    QCOMPARE(MD5OfFile(dir.filePath(QStringLiteral("abc.txt"))), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    QCOMPARE(MD5OfFile(dir.filePath(QStringLiteral("empty.txt"))), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    QCOMPARE(MD5OfFile(dir.filePath(QStringLiteral("million.txt"))), QStringLiteral("7707D6AE4E027C70EEA2A935C2296F21"));
    QCOMPARE(MD5OfFile(dir.filePath(QStringLiteral("missing.txt"))), QString());
    QCOMPARE(MD5OfFile(dir.path()), QString());
}

void TstUtils::splitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("plain") << "a,b,c" << "," << QStringList{"a", "b", "c"};
    QTest::newRow("adjacent delimiters") << "a,,b" << "," << QStringList{"a", "", "b"};
    QTest::newRow("leading and trailing") << ",a," << "," << QStringList{"", "a", ""};
    QTest::newRow("no delimiter") << "abc" << "," << QStringList{"abc"};
    QTest::newRow("items keep blanks") << " a , b " << "," << QStringList{" a ", " b "};
    QTest::newRow("long delimiter") << "x||y|z" << "||" << QStringList{"x", "y|z"};
    QTest::newRow("chinese delimiter") << QStringLiteral("甲；乙") << QStringLiteral("；") << QStringList{"甲", "乙"};
    QTest::newRow("empty text") << "" << "," << QStringList{};
    QTest::newRow("blank text") << "   " << "," << QStringList{};
    QTest::newRow("empty delimiter") << "a,b" << "" << QStringList{"a,b"};
}

void TstUtils::splitText()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, items);
    QCOMPARE(SplitText(text, delimiter), items);
}

void TstUtils::isNumericInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("minus alone") << "-" << true;
    QTest::newRow("trailing point") << "12." << true;
    QTest::newRow("decimal") << "0.5" << true;
    QTest::newRow("integer") << "42" << true;
    QTest::newRow("negative decimal") << "-3.25" << true;
    QTest::newRow("point alone") << "." << false;
    QTest::newRow("letter") << "1a" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "  " << false;
    QTest::newRow("two points") << "1.2.3" << false;
    QTest::newRow("comma") << "1,5" << false;
}

void TstUtils::isNumericInput()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(IsNumericInput(text), accepted);
}

void TstUtils::isFloatText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("decimal") << "1.5" << true;
    QTest::newRow("blanks around") << " -2 " << true;
    QTest::newRow("exponent") << "1e3" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "   " << false;
    QTest::newRow("word") << "abc" << false;
    QTest::newRow("partial") << "12." << true;
    QTest::newRow("minus alone") << "-" << false;
    QTest::newRow("infinity") << "inf" << false;
    QTest::newRow("not a number") << "nan" << false;
    QTest::newRow("group separator") << "1,000" << false;
}

void TstUtils::isFloatText()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(IsFloatText(text), accepted);
}

void TstUtils::isDateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("date") << "2024-03-15" << true;
    QTest::newRow("leap day") << "2024-02-29" << true;
    QTest::newRow("no leap day") << "2023-02-29" << false;
    QTest::newRow("blanks around") << " 2024-01-05 " << true;
    QTest::newRow("slashes") << "2024/01/05" << false;
    QTest::newRow("with time") << "2024-01-05 10:00:00" << false;
    QTest::newRow("month 13") << "2024-13-01" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("word") << "today" << false;
}

void TstUtils::isDateText()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(IsDateText(text), accepted);
}

void TstUtils::safeConversions()
{
    QCOMPARE(StrToIntSafe(QStringLiteral("12")), 12);
    QCOMPARE(StrToIntSafe(QStringLiteral(" -7 ")), -7);
    QCOMPARE(StrToIntSafe(QStringLiteral("3.5")), 0);
    QCOMPARE(StrToIntSafe(QStringLiteral("x")), 0);
    QCOMPARE(StrToIntSafe(QString()), 0);
    QCOMPARE(StrToIntSafe(QStringLiteral("99999999999")), 0);

    QCOMPARE(StrToFloatSafe(QStringLiteral("3.25")), 3.25);
    QCOMPARE(StrToFloatSafe(QStringLiteral(" -0.5 ")), -0.5);
    QCOMPARE(StrToFloatSafe(QStringLiteral("abc")), 0.0);
    QCOMPARE(StrToFloatSafe(QStringLiteral("inf")), 0.0);
    QCOMPARE(StrToFloatSafe(QString()), 0.0);

    QCOMPARE(IfThenText(true, QStringLiteral("A"), QStringLiteral("B")), QStringLiteral("A"));
    QCOMPARE(IfThenText(false, QStringLiteral("A"), QStringLiteral("B")), QStringLiteral("B"));
}

void TstUtils::roundFloat_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::newRow("2.675") << 2 << 2.675 << 2.68;
    QTest::newRow("-2.675") << 2 << -2.675 << -2.68;
    QTest::newRow("1.005") << 2 << 1.005 << 1.01;
    QTest::newRow("1.015") << 2 << 1.015 << 1.02;
    QTest::newRow("0.5 to integer") << 0 << 0.5 << 1.0;
    QTest::newRow("2.5 to integer") << 0 << 2.5 << 3.0;
    QTest::newRow("-0.5 to integer") << 0 << -0.5 << -1.0;
    QTest::newRow("sum noise") << 2 << (0.1 + 0.2) << 0.3;
    QTest::newRow("below half") << 2 << 1.2349999 << 1.23;
    QTest::newRow("four digits") << 4 << 1.23455 << 1.2346;
    QTest::newRow("large amount") << 2 << 123456789.125 << 123456789.13;
    QTest::newRow("already round") << 3 << 1.5 << 1.5;
    QTest::newRow("small to zero") << 2 << 0.004 << 0.0;
    QTest::newRow("small negative to zero") << 2 << -0.004 << 0.0;
    QTest::newRow("half fen") << 2 << 0.005 << 0.01;
    QTest::newRow("zero") << 2 << 0.0 << 0.0;
    QTest::newRow("huge value unchanged") << 2 << 1e20 << 1e20;
    QTest::newRow("tens") << -1 << 125.0 << 130.0;
}

void TstUtils::roundFloat()
{
    QFETCH(int, digits);
    QFETCH(double, value);
    QFETCH(double, rounded);
    const double r = RoundFloat(digits, value);
    QCOMPARE(Exact(r), Exact(rounded));
    QVERIFY(!std::signbit(r) || rounded < 0);
}

void TstUtils::moneyToChinese_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("1234.56") << 1234.56 << QStringLiteral("壹仟贰佰叁拾肆元伍角陆分");
    QTest::newRow("100") << 100.0 << QStringLiteral("壹佰元整");
    QTest::newRow("10.05") << 10.05 << QStringLiteral("壹拾元零伍分");
    QTest::newRow("10001") << 10001.0 << QStringLiteral("壹万零壹元整");
    QTest::newRow("100500") << 100500.0 << QStringLiteral("壹拾万零伍佰元整");
    QTest::newRow("20000000") << 20000000.0 << QStringLiteral("贰仟万元整");
    QTest::newRow("1000000000") << 1000000000.0 << QStringLiteral("壹拾亿元整");
    QTest::newRow("30.4") << 30.4 << QStringLiteral("叁拾元肆角整");
    QTest::newRow("0.07") << 0.07 << QStringLiteral("柒分");
    QTest::newRow("-12.3") << -12.3 << QStringLiteral("负壹拾贰元叁角整");
    // amounts whose binary value lies just below the written one
    QTest::newRow("37.99") << 37.99 << QStringLiteral("叁拾柒元玖角玖分");
    QTest::newRow("0.29") << 0.29 << QStringLiteral("贰角玖分");
    QTest::newRow("1000000.01") << 1000000.01 << QStringLiteral("壹佰万元零壹分");
    QTest::newRow("4.35") << 4.35 << QStringLiteral("肆元叁角伍分");
    QTest::newRow("sum 0.7 + 0.1") << (0.7 + 0.1) << QStringLiteral("捌角整");
    QTest::newRow("-37.99") << -37.99 << QStringLiteral("负叁拾柒元玖角玖分");
    QTest::newRow("-0.5") << -0.5 << QStringLiteral("负伍角整");
    QTest::newRow("zero") << 0.0 << QStringLiteral("零");
    QTest::newRow("1.05") << 1.05 << QStringLiteral("壹元零伍分");
    QTest::newRow("0.5") << 0.5 << QStringLiteral("伍角整");
    QTest::newRow("fractions of a fen dropped") << 12.349 << QStringLiteral("壹拾贰元叁角肆分");
    QTest::newRow("less than a fen") << 0.004 << QStringLiteral("零元整");
    QTest::newRow("negative less than a fen") << -0.004 << QStringLiteral("零元整");
    QTest::newRow("100000000") << 100000000.0 << QStringLiteral("壹亿元整");
    QTest::newRow("100010000") << 100010000.0 << QStringLiteral("壹亿零壹万元整");
    QTest::newRow("1000000000000000") << 1e15 << QStringLiteral("壹仟万亿元整");
}

void TstUtils::moneyToChinese()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(MoneyToChinese(amount), text);
}

// Every amount with two decimals keeps its jiao and fen, whatever its binary value.
void TstUtils::moneyToChineseKeepsEveryFen()
{
    const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    auto check = [&](qint64 fen) {
        const QString text = MoneyToChinese(double(fen) / 100.0);
        const int jiao = int(fen / 10 % 10);
        const int f = int(fen % 10);
        const QString end = f ? QString(digits.at(f)) + QStringLiteral("分") : QStringLiteral("整");
        if (!text.endsWith(end) || (jiao && !text.contains(QString(digits.at(jiao)) + QStringLiteral("角"))))
            QFAIL(qPrintable(QStringLiteral("%1 fen: %2").arg(fen).arg(text)));
    };
    for (qint64 fen = 1; fen < 1000000; ++fen)
        check(fen);
    for (qint64 fen = 0; fen < 100000; ++fen)
        check(12345678900000LL + fen * 7);
}

void TstUtils::moneyToChineseTooLarge_data()
{
    QTest::addColumn<double>("amount");
    QTest::newRow("1e20") << 1e20;
    QTest::newRow("-1e20") << -1e20;
    QTest::newRow("1e16") << 1e16;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
}

void TstUtils::moneyToChineseTooLarge()
{
    QFETCH(double, amount);
    QCOMPARE(RaisedText([&] { MoneyToChinese(amount); }), QStringLiteral("数值过大!"));
}

void TstUtils::openUrl()
{
    QList<QUrl> opened;
    bool answer = true;
    SetOpenUrlHandler([&](const QUrl &url) {
        opened.append(url);
        return answer;
    });
    QVERIFY(OpenUrl(nullptr, QStringLiteral("http://www.example.com/find?pn=LM358"), QString()));
    QVERIFY(OpenUrl(nullptr, QStringLiteral("www.example.com")));
    QVERIFY(!OpenUrl(nullptr, QStringLiteral("   ")));
    answer = false;
    QVERIFY(!OpenUrl(nullptr, QStringLiteral("https://example.com")));
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened.at(0), QUrl(QStringLiteral("http://www.example.com/find?pn=LM358")));
    QCOMPARE(opened.at(1), QUrl(QStringLiteral("http://www.example.com")));
}

void TstUtils::fileVersionAndSize()
{
    const TFileVersion own = GetFileVersion(QCoreApplication::applicationFilePath());
    QCOMPARE(own.major, ZELKO_VERSION_MAJOR);
    QCOMPARE(own.minor, ZELKO_VERSION_MINOR);
    QCOMPARE(own.release, ZELKO_VERSION_RELEASE);
    QCOMPARE(own.build, 0);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("five.bin"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("12345");
    }
    const TFileVersion other = GetFileVersion(file);
    QCOMPARE(other.major + other.minor + other.release + other.build, 0);
    const TFileVersion missing = GetFileVersion(dir.filePath(QStringLiteral("none.exe")));
    QCOMPARE(missing.major + missing.minor + missing.release + missing.build, 0);

    QCOMPARE(FileSizeOf(file), qint64(5));
    QCOMPARE(FileSizeOf(dir.filePath(QStringLiteral("none.bin"))), qint64(-1));
    QCOMPARE(FileSizeOf(dir.path()), qint64(-1));
}

void TstUtils::systemNames()
{
    const QString mac = GetMacAddress();
    QVERIFY2(mac.isEmpty() || QRegularExpression(QStringLiteral("^[0-9A-F]{12}$")).match(mac).hasMatch(),
             qPrintable(mac));
    QVERIFY(mac != QLatin1String("000000000000"));
    QVERIFY(!GetLocalComputerName().isEmpty());
}

void TstUtils::newGuid()
{
    const QRegularExpression form(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QString a = NewGuid();
    const QString b = NewGuid();
    QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
    QVERIFY2(form.match(b).hasMatch(), qPrintable(b));
    QVERIFY(a != b);
}

QTEST_GUILESS_MAIN(TstUtils)
#include "tst_utils.moc"
