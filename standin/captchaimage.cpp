/*
 * Makes random captcha answers and draws an answer as a small PNG. The answer comes from the
 * system generator, while the drawing uses a generator seeded by the caller, so the look of a
 * picture depends on the seed and not on global state. renderPng lays down pale noise first and
 * then places the characters one by one over it.
 */
#include "captchaimage.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace CaptchaImage {

QString alphabet()
{
    return u"ABCDEFGHJKMNPQRSTUVWXYZ23456789"_s;
}

QString randomAnswer(int length)
{
    const QString pool = alphabet();
    QString answer;
    // bounded excludes its upper limit, so the index stays inside the pool.
    for (int i = 0; i < length; ++i)
        answer += pool.at(QRandomGenerator::system()->bounded(pool.size()));
    return answer;
}

QByteArray renderPng(const QString &answer, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(QColor(246, 244, 236));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Noise stays pale so the characters keep their contrast.
    for (int i = 0; i < 3; ++i) {
        painter.setPen(QPen(QColor(170 + random.bounded(50), 170 + random.bounded(50), 200), 1));
        painter.drawLine(random.bounded(60), random.bounded(30), random.bounded(60),
                         random.bounded(30));
    }
    for (int i = 0; i < 40; ++i)
        image.setPixelColor(random.bounded(60), random.bounded(30), QColor(190, 190, 210));

    QFont font(u"DejaVu Sans Mono"_s);
    font.setStyleHint(QFont::Monospace);
    font.setBold(true);
    font.setPixelSize(19);
    painter.setFont(font);

    const int count = int(answer.size());
    // Four characters get 56 / 4 = 14 pixels each, centred at x = 9, 23, 37 and 51. The test
    // avoids dividing by zero for an empty answer, which yields noise alone.
    const qreal cell = count > 0 ? 56.0 / count : 0;
    for (int i = 0; i < count; ++i) {
        painter.save();
        // Moves the origin to the character's centre so that the rotation turns it in place; the
        // vertical shift is -2 to 2 pixels.
        painter.translate(2 + cell * i + cell / 2, 15 + random.bounded(-2, 3));
        painter.rotate(random.bounded(-12, 13));
        painter.setPen(
            QColor(20 + random.bounded(60), 30 + random.bounded(50), 90 + random.bounded(60)));
        painter.drawText(QRectF(-cell / 2 - 2, -14, cell + 4, 28), Qt::AlignCenter, answer.at(i));
        painter.restore();
    }
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace CaptchaImage
