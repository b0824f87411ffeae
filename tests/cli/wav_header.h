#pragma once
// Reads the header of a PCM WAV file the way a player would, for the command-line tests.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

namespace cli_test {

struct WavHeader {
    bool ok = false;
    QString problem;
    int rate = 0, bits = 0, channels = 0;
    qint64 data_offset = 0, data_bytes = 0;
    double seconds() const {
        return rate > 0 && bits > 0 && channels > 0
                   ? double(data_bytes) / (double(rate) * channels * (bits / 8))
                   : 0.0;
    }
};

// Checks what every reader relies on: RIFF size = file size - 8, a PCM fmt chunk whose byte
// rate and block size follow from rate, bits and channels, and a data chunk of whole frames
// that ends where the file ends (after its pad byte, when its length is odd).
inline WavHeader read_wav_header(const QString& path) {
    WavHeader h;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        h.problem = QStringLiteral("cannot open");
        return h;
    }
    const QByteArray head = f.read(4096);
    const qint64 size = f.size();
    auto u32 = [&](qint64 at) { return qFromLittleEndian<quint32>(head.constData() + at); };
    auto u16 = [&](qint64 at) { return qFromLittleEndian<quint16>(head.constData() + at); };
    if (head.size() < 44 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") {
        h.problem = QStringLiteral("not a RIFF WAVE file");
        return h;
    }
    if (qint64(u32(4)) != size - 8) {
        h.problem = QStringLiteral("RIFF size %1, file size %2").arg(u32(4)).arg(size);
        return h;
    }
    bool have_fmt = false;
    qint64 at = 12;
    while (at + 8 <= head.size()) {
        const QByteArray id = head.mid(at, 4);
        const qint64 length = u32(at + 4);
        if (id == "fmt ") {
            if (u16(at + 8) != 1) {
                h.problem = QStringLiteral("not PCM");
                return h;
            }
            h.channels = u16(at + 10);
            h.rate = int(u32(at + 12));
            h.bits = u16(at + 22);
            const int align = h.channels * h.bits / 8;
            if (u16(at + 20) != align || qint64(u32(at + 16)) != qint64(h.rate) * align) {
                h.problem = QStringLiteral("byte rate or block size do not match");
                return h;
            }
            have_fmt = true;
        } else if (id == "data") {
            h.data_offset = at + 8;
            h.data_bytes = length;
            const int align = h.channels * h.bits / 8;
            if (!have_fmt || align == 0) {
                h.problem = QStringLiteral("data before fmt");
            } else if (h.data_offset + h.data_bytes + (h.data_bytes & 1) != size) {
                h.problem = QStringLiteral("data length %1 but %2 bytes follow")
                                .arg(h.data_bytes)
                                .arg(size - h.data_offset);
            } else if (h.data_bytes % align != 0) {
                h.problem = QStringLiteral("data of part frames");
            } else {
                h.ok = true;
            }
            return h;
        }
        at += 8 + length + (length & 1);
    }
    h.problem = QStringLiteral("no data chunk");
    return h;
}

// The samples of a WAV file's data chunk.
inline QByteArray wav_data(const QString& path) {
    const WavHeader h = read_wav_header(path);
    QFile f(path);
    if (!h.ok || !f.open(QIODevice::ReadOnly) || !f.seek(h.data_offset))
        return {};
    return f.read(h.data_bytes);
}

} // namespace cli_test
