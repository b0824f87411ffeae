#pragma once
// Bytes of a text in the encodings the reader takes, and files of them, for the text and book
// tests.

#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

QByteArray utf16(QStringConverter::Encoding encoding, const QString& text) {
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder(text);
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder(text);
    return encoder.hasError() ? QByteArray() : bytes;
}

// The code-page reading of bytes, as the decoder makes it when nothing else fits.
QString gbk_reading(const QByteArray& bytes) {
    return QStringDecoder("GBK")(bytes);
}

} // namespace
