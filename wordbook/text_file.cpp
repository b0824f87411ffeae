#include "wordbook/text_file.h"

#include "wordbook/charset_detector.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Every surrogate that is not half of a pair becomes U+FFFD, so the text is valid UTF-16.
void replace_unpaired_surrogates(QString& text) {
    const auto* s = reinterpret_cast<const char16_t*>(text.constData());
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

// How much the code-page reading of `bytes` looks like Chinese text, counted per byte: the
// common characters count for it, the less common ones not at all, rare ones, symbols and
// private characters against. Nothing when the code page rejects a byte.
std::optional<int> chinese_score(const QByteArray& bytes) {
    const PairTable& table = pair_table();
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    int score = 0;
    for (qsizetype i = 0; i < n;) {
        const uchar c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (!is_lead(c) || i + 1 >= n || !is_pair_trail(p[i + 1]) ||
            !table[pair_index(c, p[i + 1])])
            return std::nullopt;
        const uchar t = p[i + 1];
        if (t < 0xA1 || c < 0xA1)
            score -= 1; // the rare characters outside the older national set
        else if (c == 0xA1 || c == 0xA3 || (c >= 0xB0 && c <= 0xD7))
            score += 2; // punctuation and the common characters
        else if (c < 0xD8 || c > 0xF7)
            score -= 2; // symbols, foreign letters and private characters
        i += 2;
    }
    return score;
}

bool in(char16_t c, char16_t lo, char16_t hi) {
    return c >= lo && c <= hi;
}
bool is_ascii_letter(char16_t c) {
    return (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
}
bool is_accented_letter(char16_t c) {
    return in(c, 0xC0, 0x24F) && c != 0xD7 && c != 0xF7;
}
bool is_latin_letter(char16_t c) {
    return is_ascii_letter(c) || is_accented_letter(c);
}
// Modern Greek (1) and Cyrillic (2) letters; 0 for anything else.
int greek_or_cyrillic(char16_t c) {
    if (QChar::isLetter(c) && in(c, 0x386, 0x3CE))
        return 1;
    return in(c, 0x400, 0x45F) ? 2 : 0;
}
int utf8_length(char16_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

// The same for the UTF-8 reading: Chinese, punctuation, accented letters in words of plain
// letters and Greek or Cyrillic letters among their own count for it; anything else against.
int utf8_score(const QString& text) {
    const auto* s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    int score = 0;
    qsizetype word_end = -1; // end of the run of Latin letters around i
    bool word_has_ascii = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80)
            continue;
        const int bytes = utf8_length(c);
        const char16_t before = i > 0 ? s[i - 1] : u' ';
        const char16_t after = i + 1 < n ? s[i + 1] : u' ';
        if (in(c, 0x4E00, 0x9FFF) || in(c, 0x3400, 0x4DBF) || in(c, 0x3000, 0x303F) ||
            in(c, 0xFF00, 0xFFEF) || in(c, 0x2000, 0x206F)) {
            score += bytes;
        } else if (in(c, 0xA0, 0xBF) || c == 0xD7 || c == 0xF7) {
            score += bytes / 2;
        } else if (is_accented_letter(c)) {
            if (i >= word_end) {
                qsizetype first = i, last = i;
                while (first > 0 && is_latin_letter(s[first - 1]))
                    --first;
                while (last + 1 < n && is_latin_letter(s[last + 1]))
                    ++last;
                word_end = last + 1;
                word_has_ascii = std::any_of(s + first, s + word_end, is_ascii_letter);
            }
            // A letter inside a word of plain letters ("café") is strong evidence.
            score += word_has_ascii ? bytes + 1 : -bytes;
        } else if (const int script = greek_or_cyrillic(c)) {
            // Among letters of its own script, as in a word.
            score += greek_or_cyrillic(before) == script || greek_or_cyrillic(after) == script
                         ? bytes
                         : -bytes;
        } else if (QChar::category(c) == QChar::Other_Control ||
                   QChar::category(c) == QChar::Other_NotAssigned ||
                   QChar::category(c) == QChar::Other_PrivateUse) {
            score -= 2 * bytes; // never text
        } else {
            score -= bytes;
        }
    }
    return score;
}

// Bytes that are valid UTF-8 may be Chinese code-page text all the same (a short book often
// is): the reading that looks more like text wins, and the detector settles a tie.
QString decode_valid_utf8(const QByteArray& bytes, TextEncoding& encoding) {
    QString utf8 = QString::fromUtf8(bytes);
    encoding = TextEncoding::Utf8;
    if (utf8.size() == bytes.size())
        return utf8; // plain ASCII
    const std::optional<int> chinese = chinese_score(bytes);
    if (!chinese)
        return utf8;
    const int other = utf8_score(utf8);
    if (*chinese > other || (*chinese == other && is_chinese_charset(detect_charset(bytes)))) {
        encoding = TextEncoding::Chinese;
        return decode_chinese(bytes.constData(), bytes.size());
    }
    return utf8;
}

QString cannot_read(const QString& path, const QString& reason) {
    return QCoreApplication::translate("wordbook", "The file \"%1\" could not be read: %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString system_reason(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QCoreApplication::translate("wordbook", "it no longer exists");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("wordbook", "you have no permission to read it");
    case ENXIO:
        return QCoreApplication::translate("wordbook", "it is not a regular file");
    case EAGAIN:
        return QCoreApplication::translate("wordbook", "it gives no data without waiting");
    default:
        return qt_error_string(error);
    }
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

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
    } else if (is_valid_utf8(bytes)) {
        text = decode_valid_utf8(bytes, taken);
        if (encoding)
            *encoding = taken;
        return text;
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
        break;
    }
    return QStringLiteral("GBK/GB18030");
}

TextResult read_text_file(const QString& path) {
    if (path.isEmpty())
        return TextResult::failure(QCoreApplication::translate("wordbook", "No file was chosen."));
    // Opened without waiting, and then checked through the descriptor itself: a FIFO or a device
    // put at the path can neither block the open nor be read.
    Descriptor file;
    file.fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0)
        return TextResult::failure(cannot_read(path, system_reason(errno)));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        return TextResult::failure(cannot_read(path, system_reason(errno)));
    if (S_ISDIR(info.st_mode))
        return TextResult::failure(cannot_read(
            path, QCoreApplication::translate("wordbook", "it is a folder, not a file")));
    if (!S_ISREG(info.st_mode))
        return TextResult::failure(
            cannot_read(path, QCoreApplication::translate("wordbook", "it is not a regular file")));
    const QString too_large =
        cannot_read(path, QCoreApplication::translate("wordbook", "it is larger than 256 MB"));
    if (info.st_size > max_text_file_bytes)
        return TextResult::failure(too_large);

    // Read in pieces into a buffer of the size the file says. Past that, a probe read tells the
    // end from more data: a file may grow while it is read, and files under /proc say 0. The
    // buffer then grows, never past the limit.
    constexpr qsizetype piece = 1 << 20;
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype at = 0;
    char probe[64 * 1024];
    for (;;) {
        const bool full = at == bytes.size();
        char* const into = full ? probe : bytes.data() + at;
        const qsizetype room = full ? qsizetype(sizeof probe) : qMin(piece, bytes.size() - at);
        const ssize_t got = ::read(file.fd, into, size_t(room));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return TextResult::failure(cannot_read(path, system_reason(errno)));
        }
        if (got == 0)
            break;
        if (full) {
            if (at + got > max_text_file_bytes)
                return TextResult::failure(too_large);
            bytes.resize(qMin<qsizetype>(max_text_file_bytes, at + qMax(at / 2, piece)));
            std::memcpy(bytes.data() + at, probe, size_t(got));
        }
        at += got;
    }
    bytes.truncate(at);
    ::close(file.fd);
    file.fd = -1;
    TextEncoding encoding = TextEncoding::Utf8;
    QString text = decode_text(bytes, &encoding);
    return TextResult::success(std::move(text), encoding);
}

} // namespace wordbook
