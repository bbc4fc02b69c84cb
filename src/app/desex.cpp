#include "app/desex.h"
#include "app/utils.h"

#include <array>
#include <cstdint>

namespace {

// Tables of FIPS 46-3; bit 1 is the most significant bit of the input.
constexpr uint8_t kIP[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

constexpr uint8_t kFP[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

constexpr uint8_t kE[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,
    8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25,
    24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

constexpr uint8_t kP[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr uint8_t kPC1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr uint8_t kPC2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// The eight S-boxes, one text each: four rows of sixteen 4-bit values in
// hexadecimal, read into kS below.
constexpr const char *kSBoxText[8] = {
    "E4D12FB83A6C5907" "0F74E2D1A6CB9538" "41E8D62BFC973A50" "FC8249175B3EA06D",
    "F18E6B34972DC05A" "3D47F28EC01A69B5" "0E7BA4D158C6932F" "D8A13F42B67C05E9",
    "A09E63F51DC7B428" "D709346A285ECBF1" "D6498F30B12C5AE7" "1AD069874FE3B52C",
    "7DE3069A1285BC4F" "D8B56F03472C1AE9" "A690CB7DF13E5284" "3F06A1D8945BC72E",
    "2C417AB6853FD0E9" "EB2C47D150FA3986" "421BAD78F9C5630E" "B8C71E2D6F09A453",
    "C1AF92680D34E75B" "AF427C9561DE0B38" "9EF528C3704A1DB6" "432C95FABE17608D",
    "4B2EF08D3C975A61" "D0B7491AE35C2F86" "14BDC37EAF680592" "6BD814A7950FE23C",
    "D2846FB1A93E50C7" "1FD8A374C56B0E92" "7B419CE206ADF358" "21E74A8DFC90356B",
};

struct SBoxes {
    uint8_t value[8][64];
};

constexpr SBoxes ReadSBoxes()
{
    SBoxes boxes{};
    for (int box = 0; box < 8; ++box)
        for (int i = 0; i < 64; ++i) {
            const char c = kSBoxText[box][i];
            boxes.value[box][i] = uint8_t(c <= '9' ? c - '0' : c - 'A' + 10);
        }
    return boxes;
}

constexpr SBoxes kSBoxes = ReadSBoxes();
constexpr const auto &kS = kSBoxes.value;

template <size_t N>
uint64_t Permute(uint64_t in, int inBits, const uint8_t (&table)[N])
{
    uint64_t out = 0;
    for (size_t i = 0; i < N; ++i)
        out = (out << 1) | ((in >> (inBits - table[i])) & 1u);
    return out;
}

using SubKeys = std::array<uint64_t, 16>;

SubKeys MakeSubKeys(uint64_t key)
{
    const uint64_t cd = Permute(key, 64, kPC1);
    uint32_t c = uint32_t(cd >> 28) & 0x0FFFFFFFu;
    uint32_t d = uint32_t(cd) & 0x0FFFFFFFu;
    SubKeys keys{};
    for (int i = 0; i < 16; ++i) {
        const int s = kShifts[i];
        c = ((c << s) | (c >> (28 - s))) & 0x0FFFFFFFu;
        d = ((d << s) | (d >> (28 - s))) & 0x0FFFFFFFu;
        keys[i] = Permute((uint64_t(c) << 28) | d, 56, kPC2);
    }
    return keys;
}

uint32_t Feistel(uint32_t r, uint64_t subKey)
{
    const uint64_t x = Permute(r, 32, kE) ^ subKey;
    uint32_t out = 0;
    for (int box = 0; box < 8; ++box) {
        const unsigned six = unsigned(x >> (42 - 6 * box)) & 0x3Fu;
        const unsigned row = ((six >> 4) & 2u) | (six & 1u);
        const unsigned col = (six >> 1) & 0xFu;
        out = (out << 4) | kS[box][row * 16 + col];
    }
    return uint32_t(Permute(out, 32, kP));
}

uint64_t CryptBlock(uint64_t block, const SubKeys &keys, bool decrypt)
{
    const uint64_t ip = Permute(block, 64, kIP);
    uint32_t l = uint32_t(ip >> 32);
    uint32_t r = uint32_t(ip);
    for (int i = 0; i < 16; ++i) {
        const uint32_t next = l ^ Feistel(r, keys[decrypt ? 15 - i : i]);
        l = r;
        r = next;
    }
    return Permute((uint64_t(r) << 32) | l, 64, kFP);
}

// The key text padded with zero characters; the low bytes of its first 8 characters.
uint64_t KeyBytes(const QString &key)
{
    uint64_t k = 0;
    for (int i = 0; i < 8; ++i)
        k = (k << 8) | (i < key.size() ? (key.at(i).unicode() & 0xFFu) : 0u);
    return k;
}

// Runs every whole 8-character block of text through DES.
QString CryptText(const QString &text, const QString &key, bool decrypt)
{
    const SubKeys keys = MakeSubKeys(KeyBytes(key));
    const qsizetype blocks = text.size() / 8;
    QString out;
    out.reserve(blocks * 8);
    for (qsizetype b = 0; b < blocks; ++b) {
        uint64_t block = 0;
        for (int i = 0; i < 8; ++i)
            block = (block << 8) | (text.at(b * 8 + i).unicode() & 0xFFu);
        const uint64_t result = CryptBlock(block, keys, decrypt);
        for (int i = 7; i >= 0; --i)
            out.append(QChar(char16_t((result >> (8 * i)) & 0xFFu)));
    }
    return out;
}

} // namespace

QString DesEncryptText(const QString &text, const QString &key)
{
    if (text.isEmpty())
        return QString();
    if (text.back().unicode() == 0)
        throw ZelkoError(QStringLiteral("Error: the last char is NULL char."));
    QString padded = text;
    while (padded.size() % 8 != 0)
        padded.append(QChar(char16_t(0)));
    return CryptText(padded, key, false);
}

QString DesDecryptText(const QString &text, const QString &key)
{
    QString out = CryptText(text, key, true);
    qsizetype end = out.size();
    while (end > 0 && out.at(end - 1).unicode() == 0)
        --end;
    out.truncate(end);
    return out;
}

QString DesEncryptHex(const QString &text, const QString &key)
{
    const QString cipher = DesEncryptText(text, key);
    QString hex;
    hex.reserve(cipher.size() * 2);
    for (QChar c : cipher)
        hex += QStringLiteral("%1").arg(c.unicode() & 0xFFu, 2, 16, QLatin1Char('0')).toUpper();
    return hex;
}

QString DesDecryptHex(const QString &hex, const QString &key)
{
    QString cipher;
    cipher.reserve(hex.size() / 2);
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        cipher.append(QChar(char16_t(HexToInt(hex.mid(i, 2)))));
    return DesDecryptText(cipher, key);
}
