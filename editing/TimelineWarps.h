#pragma once
// The varying-rate maps a folded edit list builds from one another, each a media::TimeWarp
// (reading seconds of a piece's source → seconds of its output) made from an inner one by one
// retiming: a constant speed, a speed curve, or a reversal. Their rates follow the chain rule.
// Immutable once made; any thread.
#include <memory>

#include "media/TimeWarp.h"

namespace velora::editing {

// `sourceSeconds` of source played evenly over `targetSeconds`.
class LinearWarp final : public media::TimeWarp {
  public:
    LinearWarp(double sourceSeconds, double targetSeconds)
        : source_(sourceSeconds), target_(targetSeconds) {}
    double sourceSeconds() const override { return source_; }
    double targetSecondsFor(double s) const override { return s * target_ / source_; }
    double sourceSecondsFor(double t) const override { return t * source_ / target_; }
    double speedAt(double) const override { return source_ / target_; }

  private:
    double source_;
    double target_;
};

// `inner` played `factor` times as fast.
class ScaledWarp final : public media::TimeWarp {
  public:
    ScaledWarp(std::shared_ptr<const media::TimeWarp> inner, double factor)
        : inner_(std::move(inner)), factor_(factor) {}
    double sourceSeconds() const override { return inner_->sourceSeconds(); }
    double targetSecondsFor(double s) const override {
        return inner_->targetSecondsFor(s) / factor_;
    }
    double sourceSecondsFor(double t) const override {
        return inner_->sourceSecondsFor(t * factor_);
    }
    double speedAt(double s) const override { return inner_->speedAt(s) * factor_; }

  private:
    std::shared_ptr<const media::TimeWarp> inner_;
    double factor_;
};

// `inner`'s output played along `curve`, the inner output second x being the curve's source
// second x + `shift`.
class CurvedWarp final : public media::TimeWarp {
  public:
    CurvedWarp(std::shared_ptr<const media::TimeWarp> inner,
               std::shared_ptr<const media::TimeWarp> curve, double shift)
        : inner_(std::move(inner)), curve_(std::move(curve)), shift_(shift) {}
    double sourceSeconds() const override { return inner_->sourceSeconds(); }
    double targetSecondsFor(double s) const override {
        return curve_->targetSecondsFor(shift_ + inner_->targetSecondsFor(s));
    }
    double sourceSecondsFor(double t) const override {
        return inner_->sourceSecondsFor(curve_->sourceSecondsFor(t) - shift_);
    }
    double speedAt(double s) const override {
        return inner_->speedAt(s) * curve_->speedAt(shift_ + inner_->targetSecondsFor(s));
    }

  private:
    std::shared_ptr<const media::TimeWarp> inner_;
    std::shared_ptr<const media::TimeWarp> curve_;
    double shift_;
};

// `inner` from its source second `sourceEnd` (output second `targetEnd`) played backwards.
class ReflectedWarp final : public media::TimeWarp {
  public:
    ReflectedWarp(std::shared_ptr<const media::TimeWarp> inner, double sourceEnd, double targetEnd)
        : inner_(std::move(inner)), sourceEnd_(sourceEnd), targetEnd_(targetEnd) {}
    double sourceSeconds() const override { return sourceEnd_; }
    double targetSecondsFor(double s) const override {
        return targetEnd_ - inner_->targetSecondsFor(sourceEnd_ - s);
    }
    double sourceSecondsFor(double t) const override {
        return sourceEnd_ - inner_->sourceSecondsFor(targetEnd_ - t);
    }
    double speedAt(double s) const override { return inner_->speedAt(sourceEnd_ - s); }

  private:
    std::shared_ptr<const media::TimeWarp> inner_;
    double sourceEnd_;
    double targetEnd_;
};

}  // namespace velora::editing
