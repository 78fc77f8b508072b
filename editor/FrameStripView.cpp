/*
 * Shows a clip as a row of buttons whose images arrive later from FrameStripStills. Showing a clip
 * builds the columns and starts one job with a time for each column, and a still finds its button
 * by index. A resize first stretches the existing columns, then a timer rebuilds them if the new
 * width calls for another count. The border and the mask follow the strip's own rectangle, apart
 * from the columns.
 */
#include "editor/FrameStripView.h"

#include "ui/ToolButton.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace velora::editor {
namespace {

// Stills are made at twice their size at least, to stay sharp on dense screens.
constexpr qreal stillPixelRatio = 2;
// Each resize restarts the wait, so dragging an edge causes one rebuild after the last change, not
// a new decoding job for each step.
constexpr int resizeSettleMs = 150;

// Width over height of the first picture track as it shows: turned, and stretched by its pixel
// shape; 1 for a clip without pictures.
double displayAspect(const media::Asset& asset) {
    const std::vector<media::AssetTrack> pictures =
        asset.tracksWithMediaType(media::MediaType::video);
    if (pictures.empty()) {
        return 1;
    }
    const media::AssetTrack& track = pictures.front();
    // The pixel shape applies to the stored picture, so the stretch comes before the turn: 720 ×
    // 576 with 16:15 pixels shows as 768 × 576, or 1.33, and as 0.75 when turned by 90 degrees. A
    // denominator of 0 counts as 1.
    double width = track.naturalSize.width * track.pixelAspect.num /
                   static_cast<double>(std::max(1, track.pixelAspect.den));
    double height = track.naturalSize.height;
    if (track.preferredTransform.rotationDegrees() % 180 != 0) {
        std::swap(width, height);
    }
    return width > 0 && height > 0 ? width / height : 1;
}

// The QImage only wraps the still's bytes; the copy gives the pixmap's source memory of its own,
// as the still is gone after its delivery.
QPixmap pixmapFrom(const media::StillImage& still, qreal pixelRatio) {
    const QImage image(still.pixels.data(), still.width, still.height, still.stride(),
                       QImage::Format_RGBA8888);
    QPixmap pixmap = QPixmap::fromImage(image.copy());
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

}  // namespace

// Children paint over their parent, so the border is a child of its own, kept on top.
class FrameStripView::Border : public QWidget {
  public:
    explicit Border(FrameStripView* strip) : QWidget(strip), strip_(strip) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        const qreal width = strip_->borderWidth();
        if (width <= 0) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(strip_->borderColor(), width));
        // The pen is centred on its path, so half its width would fall outside the widget. With a
        // width of 4 the path lies 2 inside the edge and the line covers the outer 4.
        const qreal inset = width / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                strip_->cornerRadius(), strip_->cornerRadius());
    }

  private:
    FrameStripView* strip_;
};

FrameStripView::FrameStripView(QWidget* parent) : QWidget(parent), border_(new Border(this)) {
    rebuildAfterResize_.setSingleShot(true);
    rebuildAfterResize_.setInterval(resizeSettleMs);
    connect(&rebuildAfterResize_, &QTimer::timeout, this, [this] {
        // When the count is unchanged, the columns already placed by resizeEvent stay, with the
        // stills they have.
        if (asset_ && columnCountFor(size(), pictureAspect_) != columnCount_) {
            buildColumns();
        }
    });
}

FrameStripView::~FrameStripView() = default;

int FrameStripView::columnCountFor(QSize stripSize, double pictureAspect) {
    if (stripSize.height() <= 0 || pictureAspect <= 0) {
        return minimumColumnCount;
    }
    // A 960 × 60 strip with 16:9 pictures has room for 960 / 106.7, so 9 columns; a 300 × 60 one
    // has room for about 3 and gets the minimum of 6.
    const double pictureWidth = stripSize.height() * pictureAspect;
    return std::max(minimumColumnCount,
                    static_cast<int>(std::lround(stripSize.width() / pictureWidth)));
}

void FrameStripView::showStills(std::shared_ptr<const media::Asset> asset) {
    asset_ = std::move(asset);
    pictureAspect_ = asset_ ? displayAspect(*asset_) : 1;
    buildColumns();
}

void FrameStripView::buildColumns() {
    removeThumbnailWidgets();
    // Set before columnRect is used below, which divides the width by this count.
    columnCount_ = columnCountFor(size(), pictureAspect_);
    for (int k = 0; k < columnCount_; ++k) {
        auto* thumbnail = new ui::ToolButton(this);
        thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
        thumbnail->setFocusPolicy(Qt::NoFocus);
        thumbnail->show();
        thumbnails_.emplace_back(thumbnail);
    }
    placeColumns();
    // New children are stacked above older ones, so the border has to be raised after each
    // rebuild.
    border_->raise();

    const qreal pixelRatio = std::max(stillPixelRatio, devicePixelRatioF());
    // Column widths differ by a pixel at most, so the first stands for them all. A 107 × 60 cell
    // at ratio 2 asks for stills of up to 214 × 120 pixels.
    const QSize cell = columnRect(0).size();
    FrameStripStills::Job job;
    job.asset = asset_;
    job.times = evenStillTimes(asset_->duration(), columnCount_);
    job.maximumWidth = static_cast<int>(std::ceil(cell.width() * pixelRatio));
    job.maximumHeight = static_cast<int>(std::ceil(cell.height() * pixelRatio));
    // The delivery may use this because stills_ is a member and delivers nothing once destroyed.
    // Starting the job also shuts out the previous one, whose indexes would otherwise land on the
    // new buttons.
    stills_.start(
        std::move(job), [this, pixelRatio](size_t index, std::optional<media::StillImage> still) {
            auto* thumbnail = index < thumbnails_.size()
                                  ? qobject_cast<ui::ToolButton*>(thumbnails_[index].data())
                                  : nullptr;
            if (!still) {
                qWarning("Image generation failed with error (error)");
            } else if (thumbnail != nullptr) {
                thumbnail->setImage(ui::ToolButton::State::Normal, pixmapFrom(*still, pixelRatio));
            }
        });
}

void FrameStripView::setRoundedBorder(qreal cornerRadius, qreal borderWidth,
                                      const QColor& borderColor) {
    cornerRadius_ = cornerRadius;
    borderWidth_ = borderWidth;
    borderColor_ = borderColor;
    updateMask();
    border_->update();
}

QRect FrameStripView::columnRect(int column) const {
    const double columnWidth = width() / static_cast<double>(columnCount_);
    // Each right edge is computed just as the next column's left edge, so rounding leaves no gap
    // or overlap: 1000 pixels in 6 columns give edges at 0, 167, 333, 500, 667, 833 and 1000.
    const int left = static_cast<int>(std::lround(column * columnWidth));
    const int right = static_cast<int>(std::lround((column + 1) * columnWidth));
    return {left, 0, right - left, height()};
}

void FrameStripView::removeThumbnails() {
    // Without a clip, a rebuild timer still running does nothing when it fires, and later resizes
    // do not start it.
    asset_.reset();
    stills_.cancel();
    removeThumbnailWidgets();
}

void FrameStripView::removeThumbnailWidgets() {
    for (const QPointer<QWidget>& thumbnail : thumbnails_) {
        // The QPointer is null if the button was deleted elsewhere, and deleting null does
        // nothing.
        delete thumbnail.data();
    }
    thumbnails_.clear();
}

std::vector<QWidget*> FrameStripView::thumbnails() const {
    std::vector<QWidget*> result;
    for (const QPointer<QWidget>& thumbnail : thumbnails_) {
        if (thumbnail) {
            result.push_back(thumbnail);
        }
    }
    return result;
}

void FrameStripView::placeColumns() {
    for (size_t i = 0; i < thumbnails_.size(); ++i) {
        // A button that is gone keeps its slot, so the others keep their columns and their still
        // indexes.
        if (thumbnails_[i]) {
            thumbnails_[i]->setGeometry(columnRect(static_cast<int>(i)));
        }
    }
}

void FrameStripView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeColumns();
    border_->setGeometry(rect());
    updateMask();
    if (asset_) {
        rebuildAfterResize_.start();
    }
}

void FrameStripView::hideEvent(QHideEvent* event) {
    // A closed panel's strip needs no more stills; opening it again builds the strip anew.
    stills_.cancel();
    // A rebuild still waiting would start a new job for a strip nobody sees.
    rebuildAfterResize_.stop();
    QWidget::hideEvent(event);
}

void FrameStripView::updateMask() {
    if (cornerRadius_ <= 0 || rect().isEmpty()) {
        clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    // A widget's mask clips its children as well, which is what rounds the thumbnails. It depends
    // on the size, so it is made again on each resize.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

}  // namespace velora::editor
