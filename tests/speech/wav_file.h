#pragma once
// Reading back a WAV file the voice wrote: its format, its samples and its raw data bytes.

#include <QFile>
#include <QString>

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace speech_test {

struct WavInfo {
    bool ok = false;
    int rate = 0, channels = 0, format = 0;
    qint64 frames = 0;
    std::vector<short> samples;     // as libsndfile reads them, all channels
    std::vector<unsigned char> raw; // the bytes of the data chunk
};

inline WavInfo read_wav(const QString& path) {
    WavInfo w;
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f)
        return w;
    w.ok = true;
    w.rate = info.samplerate;
    w.channels = info.channels;
    w.format = info.format;
    w.frames = info.frames;
    w.samples.resize(size_t(info.frames * info.channels));
    sf_readf_short(f, w.samples.data(), info.frames);
    sf_close(f);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray all = file.readAll();
        const qsizetype data = all.indexOf("data");
        if (data >= 0 && data + 8 <= all.size()) {
            quint32 size = 0;
            std::memcpy(&size, all.constData() + data + 4, 4);
            const auto* p = reinterpret_cast<const unsigned char*>(all.constData() + data + 8);
            w.raw.assign(p, p + std::min<qsizetype>(size, all.size() - data - 8));
        }
    }
    return w;
}

} // namespace speech_test
