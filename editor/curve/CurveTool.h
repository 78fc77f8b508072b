#pragma once
// The speed panel's "Curve" entry and what it opens: the curve view over the lower part of the
// editor, whose curve is rendered (under the progress overlay, into the speed working file) and
// played in the preview, then applied or discarded as a speed factor's render is. GUI thread only.

#include "editor/curve/CurveView.h"
#include "operations/curves/SpeedCurve.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <vector>

class QTimer;

namespace velora::editor {
class VideoEditController;
}

namespace velora::editor::curve {

// The curve entry's tag among the speed strip's buttons (the factors are 0 to 7).
inline constexpr int kCurveEntryTag = 8;

// Adds the "Curve" entry to the speed strip at `x`; tapping it opens the curve view.
void addCurveEntry(VideoEditController& editor, QWidget* strip, int x);

// One opening of the curve view: owns the view, renders its curve, follows the preview.
class CurveTool : public QObject {
    Q_OBJECT

  public:
    explicit CurveTool(VideoEditController& editor);
    ~CurveTool() override;

    CurveView* view() const { return view_; }
    // Whether its view is on show (not yet closed by apply or discard).
    bool isOpen() const;
    // What the view's three actions do.
    void preview();
    void apply();
    void discard();

  private:
    enum class AfterRender { show, apply };
    void render(AfterRender then);
    void rendered(const QUrl& output, std::vector<curves::CurvePoint> points,
                  std::shared_ptr<const curves::SpeedCurve> curve, AfterRender then);
    void close();
    void followPlayhead();
    void place();
    bool eventFilter(QObject* watched, QEvent* event) override;

    VideoEditController& editor_;
    QPointer<CurveView> view_;
    QTimer* playheadTimer_ = nullptr;
    // The latest render of this opening and the curve it followed.
    std::vector<curves::CurvePoint> renderedPoints_;
    std::shared_ptr<const curves::SpeedCurve> renderedCurve_;
    QUrl renderedURL_;
};

}  // namespace velora::editor::curve
