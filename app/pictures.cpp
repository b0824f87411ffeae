#include "app/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

// The icon drawn in resources/icons/vocab-trainer.svg, rendered at each size at build time.
QIcon program_icon() {
    QIcon icon;
    for (const int size : program_icon_sizes)
        icon.addFile(QStringLiteral(":/icons/%1/vocab-trainer.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap key_picture() {
    QPixmap pixmap(44, 43);
    QPainter p(&pixmap);
    p.fillRect(pixmap.rect(), QColor(255, 176, 32)); // amber frame
    p.setPen(QColor(176, 112, 0));
    // A one-pixel outline covers one pixel more than the given width and height, so 43 by 42
    // reaches the edges of the 44 by 43 pixmap.
    p.drawRect(0, 0, 43, 42);

    // A square blue gradient lightening towards the frame: concentric rings from dark to light.
    const QRect inner(5, 5, 34, 33);
    const int rings = 17;
    // Each ring fills the whole remaining rectangle and the next covers all but its border. The
    // last, i = 16, leaves 34 - 32 by 33 - 32, that is 2 by 1 pixels, so a further ring would be
    // empty.
    for (int i = 0; i < rings; ++i) {
        const double t = double(i) / (rings - 1); // 0 at the frame, 1 at the centre
        const QColor c(int(150 - 130 * t), int(200 - 160 * t), int(255 - 95 * t));
        p.fillRect(inner.adjusted(i, i, -i, -i), c);
    }
    return pixmap;
}

QCursor hand_cursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath glove; // pointing index finger, tip at (12, 1)
    glove.moveTo(10, 3);
    glove.quadTo(12, 0, 14, 3);
    glove.lineTo(14, 12);
    glove.quadTo(16, 10, 18, 12);
    glove.quadTo(20, 10, 22, 12.5);
    glove.quadTo(24, 11, 26, 13.5);
    glove.lineTo(26, 21);
    glove.quadTo(26, 24, 24, 25);
    glove.lineTo(12, 25);
    glove.lineTo(6, 18);
    glove.quadTo(5, 15, 8, 15.5);
    glove.lineTo(10, 17);
    glove.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(glove);
    p.drawLine(QPointF(18, 12), QPointF(18, 17));
    p.drawLine(QPointF(22, 12.5), QPointF(22, 17));

    p.setBrush(QColor(40, 80, 220)); // cuff
    p.drawRect(QRectF(12, 25, 13, 5));
    // The fingertip curve peaks at y = 1.5 over x = 12, inside this pixel. Moving the glove path
    // means moving the hot spot with it.
    return QCursor(pixmap, 12, 1);
}
