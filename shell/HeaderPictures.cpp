#include "shell/HeaderPictures.h"

#include <QPainter>
#include <QPixmap>

#include "app/ProgramTexts.h"
#include "shell/UiText.h"

namespace bestitem {
namespace {

QIcon flag(QColor cloth) {
    QPixmap picture(texts::kHeaderPictureWidth, texts::kHeaderPictureHeight);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(qtColour(texts::kFlagPole));
    painter.drawLine(texts::kFlagPoleTop.x, texts::kFlagPoleTop.y, texts::kFlagPoleBottom.x,
                     texts::kFlagPoleBottom.y);
    painter.setPen(cloth.darker(140));
    painter.setBrush(cloth);
    QPolygon shape;
    for (const texts::Point& point : texts::kFlagCloth) {
        shape << QPoint(point.x, point.y);
    }
    painter.drawPolygon(shape);
    return QIcon(picture);
}

}  // namespace

std::vector<QIcon> headerPictures() {
    std::vector<QIcon> pictures{QIcon()};
    for (const texts::Rgb& colour : texts::kFlagColours) {
        pictures.push_back(flag(qtColour(colour)));
    }
    return pictures;
}

}  // namespace bestitem
