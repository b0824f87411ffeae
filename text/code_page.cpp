// The Windows Chinese code page (GBK, with GB18030 for its four-byte sequences), decoded
// through a table of its two-byte part.
#include "text/code_page.h"

#include <QStringDecoder>

#include <optional>

namespace text {
namespace {

bool is_digit(uchar c) {
    return c >= 0x30 && c <= 0x39;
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

} // namespace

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

} // namespace text
