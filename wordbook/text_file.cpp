#include "wordbook/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <array>
#include <optional>

namespace wordbook {
namespace {

constexpr int lead_count = 0xFE - 0x81 + 1;  // lead bytes 0x81..0xFE
constexpr int trail_count = 0xFE - 0x40 + 1; // trail bytes 0x40..0xFE (0x7F unused)
using PairTable = std::array<char16_t, lead_count * trail_count>;

bool is_lead(uchar c) {
    return c >= 0x81 && c <= 0xFE;
}
bool is_pair_trail(uchar c) {
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}
bool is_digit(uchar c) {
    return c >= 0x30 && c <= 0x39;
}
int pair_index(uchar lead, uchar trail) {
    return (lead - 0x81) * trail_count + (trail - 0x40);
}

// The two-byte part of the code page as a table, built once from the system's converter:
// one converter call for all pairs instead of one per character. A zero entry marks a pair
// the converter rejects.
PairTable build_pair_table() {
    PairTable table{};
    QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        decoder = QStringDecoder("GB18030", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return table;
    QByteArray all;
    all.reserve(lead_count * trail_count * 3);
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            all.append(char(lead));
            all.append(char(trail));
            all.append('\n'); // below every trail byte, so a rejected pair cannot swallow it
        }
    }
    const QString text = decoder(all);
    qsizetype pos = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const qsizetype end = text.indexOf(u'\n', pos);
            if (end < 0)
                return table;
            if (end - pos == 1 && text[pos] != QChar::ReplacementCharacter)
                table[pair_index(uchar(lead), uchar(trail))] = text[pos].unicode();
            pos = end + 1;
        }
    }
    return table;
}

const PairTable& pair_table() {
    static const PairTable table = build_pair_table();
    return table;
}

QString decode_chinese(const char* bytes, qsizetype n) {
    const PairTable& table = pair_table();
    std::optional<QStringDecoder> fallback;
    auto fallback_decode = [&](const char* p, qsizetype len) {
        if (!fallback)
            fallback.emplace("GB18030", QStringDecoder::Flag::Stateless);
        if (!fallback->isValid())
            return QString(len, QChar::ReplacementCharacter);
        return QString((*fallback)(QByteArrayView(p, len)));
    };

    // Every byte gives at most one UTF-16 unit (a four-byte sequence at most two).
    QString out(n, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* d = begin;
    const auto* p = reinterpret_cast<const uchar*>(bytes);
    qsizetype i = 0;
    while (i < n) {
        const uchar c = p[i];
        if (c < 0x80) {
            *d++ = c;
            ++i;
            continue;
        }
        if (c == 0x80) {
            *d++ = u'\u20AC';
            ++i;
            continue;
        }
        if (is_lead(c) && i + 1 < n) {
            const uchar t = p[i + 1];
            if (is_pair_trail(t)) {
                if (const char16_t u = table[pair_index(c, t)]) {
                    *d++ = u;
                } else {
                    const QString s = fallback_decode(bytes + i, 2);
                    for (QChar ch : s.left(2))
                        *d++ = ch.unicode();
                }
                i += 2;
                continue;
            }
            if (is_digit(t) && i + 3 < n && is_lead(p[i + 2]) && is_digit(p[i + 3])) {
                // A run of four-byte sequences, decoded in one call.
                qsizetype end = i + 4;
                while (end + 3 < n && is_lead(p[end]) && is_digit(p[end + 1]) &&
                       is_lead(p[end + 2]) && is_digit(p[end + 3]))
                    end += 4;
                const QString s = fallback_decode(bytes + i, end - i);
                for (QChar ch : QStringView(s).left(end - i))
                    *d++ = ch.unicode();
                i = end;
                continue;
            }
        }
        *d++ = u'\uFFFD';
        ++i;
    }
    out.truncate(d - begin);
    return out;
}

QString decode_utf16(QStringConverter::Encoding encoding, const QByteArray& bytes) {
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless |
                                         QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(bytes).sliced(2));
}

QString failure(const QString& path, const QString& reason) {
    return QStringLiteral("The file \"%1\" could not be read: %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

bool is_valid_utf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        uchar lo = 0x80, hi = 0xBF; // allowed range of the first continuation byte
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                lo = 0xA0; // overlong
            if (c == 0xED)
                hi = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                lo = 0x90; // overlong
            if (c == 0xF4)
                hi = 0x8F; // past U+10FFFF
        } else {
            return false;
        }
        if (n - i <= more)
            return false;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (int k = 2; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += more + 1;
    }
    return true;
}

TextEncoding detect_encoding(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TextEncoding::Utf8Bom;
    if (bytes.startsWith("\xFF\xFE"))
        return TextEncoding::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return TextEncoding::Utf16BE;
    if (is_valid_utf8(bytes))
        return TextEncoding::Utf8;
    return TextEncoding::Chinese;
}

QString encoding_name(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8Bom:
        return QStringLiteral("UTF-8 with BOM");
    case TextEncoding::Utf16LE:
        return QStringLiteral("UTF-16LE");
    case TextEncoding::Utf16BE:
        return QStringLiteral("UTF-16BE");
    case TextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::Chinese:
        break;
    }
    return QStringLiteral("GBK/GB18030");
}

QString decode_text(const QByteArray& bytes) {
    switch (detect_encoding(bytes)) {
    case TextEncoding::Utf8Bom:
        return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    case TextEncoding::Utf16LE:
        return decode_utf16(QStringConverter::Utf16LE, bytes);
    case TextEncoding::Utf16BE:
        return decode_utf16(QStringConverter::Utf16BE, bytes);
    case TextEncoding::Utf8:
        return QString::fromUtf8(bytes);
    case TextEncoding::Chinese:
        break;
    }
    return decode_chinese(bytes.constData(), bytes.size());
}

TextResult read_text_file(const QString& path) {
    if (path.isEmpty())
        return {false, {}, QStringLiteral("No file was chosen.")};
    const QFileInfo info(path);
    if (!info.exists())
        return {false, {}, failure(path, QStringLiteral("it no longer exists"))};
    if (info.isDir())
        return {false, {}, failure(path, QStringLiteral("it is a folder, not a file"))};
    if (!info.isFile())
        return {false, {}, failure(path, QStringLiteral("it is not a regular file"))};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.error() == QFileDevice::PermissionsError || !info.isReadable())
            return {false, {}, failure(path, QStringLiteral("you have no permission to read it"))};
        return {false, {}, failure(path, file.errorString())};
    }
    if (file.size() > max_text_file_bytes)
        return {false, {}, failure(path, QStringLiteral("it is larger than 256 MB"))};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {false, {}, failure(path, file.errorString())};
    file.close();
    return {true, decode_text(bytes), {}, detect_encoding(bytes)};
}

} // namespace wordbook
