#include "text/decode.h"

#include "text/code_page.h"
#include "text/encoding_guess.h"

#include <QStringDecoder>

#include <cstring>
#include <optional>

namespace text {
namespace {

// Needs at least two bytes, which the caller has matched as the mark. With that mark cut off,
// ConvertInitialBom keeps a second U+FEFF right behind it as a character instead of dropping it.
QString decode_utf16(QStringConverter::Encoding encoding, const QByteArray& bytes) {
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless |
                                         QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(bytes).sliced(2));
}

// Every surrogate that is not half of a pair becomes U+FFFD, so the text is valid UTF-16.
void replace_unpaired_surrogates(QString& text) {
    const auto* s = reinterpret_cast<const char16_t*>(text.constData());
    // Each replacement is one unit for one unit, so this length stays right: D800 0041 becomes
    // FFFD 0041.
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (!QChar::isSurrogate(c))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            ++i;
            continue;
        }
        text[i] = QChar::ReplacementCharacter;
        s = reinterpret_cast<const char16_t*>(text.constData()); // detached by the write
    }
}

// Bytes that are valid UTF-8 may be Chinese code-page text all the same (a short book often
// is): the reading that looks more like text wins.
QString decode_valid_utf8(const QByteArray& bytes, TextEncoding& encoding) {
    QString utf8 = QString::fromUtf8(bytes);
    encoding = TextEncoding::Utf8;
    // Sequences of two, three and four bytes give one, one and two UTF-16 units, so the sizes
    // match only when no byte is above 0x7F. Empty input also ends here, as UTF-8.
    if (utf8.size() == bytes.size())
        return utf8; // plain ASCII
    if (chinese_reading_wins(bytes, utf8)) {
        encoding = TextEncoding::Chinese;
        return decode_chinese(bytes.constData(), bytes.size());
    }
    return utf8;
}

// How UTF-8-like bytes that are not valid UTF-8 are: the well-formed multi-byte sequences, and
// the places where the bytes are broken (a run of bytes that start no sequence counts once).
struct Utf8Count {
    qsizetype sequences = 0;
    qsizetype faults = 0;
};

// The length of the well-formed sequence at p[i] (1 for ASCII), or 0 where none starts.
int utf8_sequence(const uchar* p, qsizetype n, qsizetype i) {
    const uchar c = p[i];
    if (c < 0x80)
        return 1;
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
        return 0;
    }
    if (n - i <= more)
        return 0;
    if (p[i + 1] < lo || p[i + 1] > hi)
        return 0;
    for (int k = 2; k <= more; ++k) {
        if ((p[i + k] & 0xC0) != 0x80)
            return 0;
    }
    return more + 1;
}

Utf8Count count_utf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    Utf8Count count;
    bool in_fault = false;
    for (qsizetype i = 0; i < n;) {
        const int length = utf8_sequence(p, n, i);
        if (length == 0) {
            count.faults += !in_fault;
            in_fault = true;
            ++i;
            continue;
        }
        in_fault = false;
        count.sequences += length > 1;
        i += length;
    }
    return count;
}

// UTF-8 with a few broken sequences (a stray byte, a line pasted from elsewhere) is still UTF-8.
// The code page's text makes a well-formed sequence now and then, but about as many faults (a
// whole book) or at most four times as many sequences (its shortest lines).
bool mostly_utf8(const QByteArray& bytes) {
    const Utf8Count count = count_utf8(bytes);
    return count.sequences >= 16 * count.faults;
}

// UTF-16 without a byte-order mark: a text that is mostly ASCII or line ends, as word books
// are, has a zero in every other byte (the high byte of each unit), where UTF-8 and the code
// page have none. A few stand in the other place (一 is U+4E00).
std::optional<QStringConverter::Encoding> utf16_without_bom(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = qMin<qsizetype>(bytes.size(), 1 << 20) & ~qsizetype(1);
    qsizetype even = 0, odd = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        even += p[i] == 0;
        odd += p[i + 1] == 0;
    }
    const qsizetype units = n / 2;
    auto zeros_in_high_bytes = [&](qsizetype high, qsizetype low) {
        return high >= 2 && high * 8 >= units && low * 4 <= high;
    };
    if (zeros_in_high_bytes(odd, even))
        return QStringConverter::Utf16LE;
    if (zeros_in_high_bytes(even, odd))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

} // namespace

bool is_valid_utf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Plain ASCII eight bytes at a time: most of a book's bytes are.
        while (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const int length = utf8_sequence(p, n, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

QString decode_text(const QByteArray& bytes, TextEncoding* encoding) {
    TextEncoding taken = TextEncoding::Chinese;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        taken = TextEncoding::Utf8Bom;
        text = QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        taken = TextEncoding::Utf16LE;
        text = decode_utf16(QStringConverter::Utf16LE, bytes);
    } else if (bytes.startsWith("\xFE\xFF")) {
        taken = TextEncoding::Utf16BE;
        text = decode_utf16(QStringConverter::Utf16BE, bytes);
    } else if (const auto utf16 = utf16_without_bom(bytes)) {
        taken = *utf16 == QStringConverter::Utf16LE ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
        text = QStringDecoder(*utf16, QStringDecoder::Flag::Stateless)(bytes);
    } else if (is_valid_utf8(bytes)) {
        text = decode_valid_utf8(bytes, taken);
        if (encoding)
            *encoding = taken;
        return text;
    } else if (mostly_utf8(bytes)) {
        taken = TextEncoding::Utf8; // each broken sequence becomes U+FFFD
        text = QString::fromUtf8(bytes);
    } else {
        text = decode_chinese(bytes.constData(), bytes.size());
    }
    replace_unpaired_surrogates(text);
    if (encoding)
        *encoding = taken;
    return text;
}

TextEncoding detect_encoding(const QByteArray& bytes) {
    TextEncoding encoding = TextEncoding::Utf8;
    (void)decode_text(bytes, &encoding);
    return encoding;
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
        // Leaves the switch for the return below, which thus serves as the Chinese case.
        break;
    }
    return QStringLiteral("GBK/GB18030");
}

bool looks_like_text(const QString& text) {
    qsizetype strange = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == QChar::ReplacementCharacter ||
            (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f' && u != u'\v') ||
            u == 0x7F)
            ++strange;
    }
    return strange < 16 || strange * 20 <= text.size();
}

} // namespace text
