// The Windows icon file as the resource compiler and Explorer read it: an
// icon directory whose every entry is a PNG of the window icon's own
// drawing at the size the entry declares (256 written as 0), with offsets
// and lengths that tile the file exactly.
#include <QFile>
#include <QImage>
#include <QList>
#include <QtEndian>
#include <QtTest>

#include "pictures.h"

class IconFileTest : public QObject {
  Q_OBJECT

 private slots:
  void entriesAreTheWindowIcon() {
    QFile file(QStringLiteral(GRAVITY_ICO));
    QVERIFY2(file.open(QIODevice::ReadOnly), GRAVITY_ICO);
    const QByteArray data = file.readAll();
    QVERIFY(data.size() >= 6);
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    QCOMPARE(qFromLittleEndian<quint16>(bytes), quint16(0));
    QCOMPARE(qFromLittleEndian<quint16>(bytes + 2), quint16(1));
    const int count = qFromLittleEndian<quint16>(bytes + 4);
    QVERIFY(data.size() >= 6 + 16 * count);

    QList<int> sizes;
    qsizetype end = 6 + 16 * count;
    for (int i = 0; i < count; ++i) {
      const uchar* entry = bytes + 6 + 16 * i;
      const int side = entry[0] == 0 ? 256 : entry[0];
      QCOMPARE(int(entry[1] == 0 ? 256 : entry[1]), side);
      QCOMPARE(qFromLittleEndian<quint16>(entry + 4), quint16(1));   // planes
      QCOMPARE(qFromLittleEndian<quint16>(entry + 6), quint16(32));  // bits per pixel
      const quint32 length = qFromLittleEndian<quint32>(entry + 8);
      const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
      QCOMPARE(qsizetype(offset), end);
      QVERIFY(qsizetype(offset) + qsizetype(length) <= data.size());
      end = offset + length;
      const QImage image = QImage::fromData(data.mid(offset, length), "PNG");
      QCOMPARE(image.size(), QSize(side, side));
      QCOMPARE(image.convertToFormat(QImage::Format_ARGB32),
               AppIconImage(side).convertToFormat(QImage::Format_ARGB32));
      sizes.append(side);
    }
    QCOMPARE(end, data.size());
    // From the smallest list icon to the largest Explorer view.
    QVERIFY(sizes.contains(16) && sizes.contains(32) && sizes.contains(48) && sizes.contains(256));
  }
};

QTEST_GUILESS_MAIN(IconFileTest)
#include "icon_file_test.moc"
