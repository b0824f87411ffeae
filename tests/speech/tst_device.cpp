// The audio device path against a private sound server.
#include "speech_fixture.h"

#include <QtTest>

class TestDevice final : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(TestDevice)
#include "tst_device.moc"
